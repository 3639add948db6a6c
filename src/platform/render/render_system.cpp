#include "platform/render/render_system.h"

#include "platform/core/fingerprint.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/raster/image.h"
#include "platform/render/components.h"
#include "platform/render/draw2d.h"
#include "platform/render/frustum.h"
#include "platform/render/gl_program.h"
#include "platform/render/shaders.h"
#include "platform/render/texture.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace sc {
namespace {

// The renderer cannot draw without any one of its programs.
GLuint Program(const char* name, const char* vertex, const char* fragment) {
  GLuint p = BuildProgram(name, vertex, fragment);
  if (!p) throw std::runtime_error(std::string("the ") + name + " shader did not build; see the log");
  return p;
}

int PatternId(const std::string& name) {
  if (name.empty()) return 0;
  if (name == "stripes") return 1;
  if (name == "checker") return 2;
  if (name == "kerb") return 3;
  if (name == "grid") return 4;
  return 0;
}

// What the lit and shadow programs read per instance (see shaders.h).
struct Instance {
  glm::mat4 model;
  glm::vec4 normal[3];
  glm::vec4 color;
};

struct Draw {
  const Mesh* mesh;
  float distance;  // camera to the box's centre
  float size;      // the length of the scaled mesh's half extents: the view does not change it
  Instance instance;
  int material = 0;  // pattern and lighting: the lit variant that shades it (see Material)
  float nearest = 0.f;  // camera to the box
  // Casters: across the light in its clip space (low x, y, high x, y), the shadow map's texels
  // that holds (x0, y0, x1, y1, half open), and whether it has moved lately.
  glm::vec4 across{0.f};
  glm::ivec4 texels{0};
  bool moving = false;
  bool near = false;  // a caster in the near map's square
};

constexpr double kFrameMs = 1000.0 / 60.0;  // the display rate the render scale is chosen for
constexpr glm::ivec2 kSkyGrid{8, 12};        // the sky's quads across and down the screen

// The lit program's variants: a pattern, lit or unlit. Every lit one reads the shadow maps,
// also past the shadows' reach: a variant without them saved two compares on far pixels but
// doubled the programs a level builds, each a megabyte or more of the driver's memory.
constexpr int kPatterns = 5;
constexpr int kLitVariants = kPatterns * 2;

int Material(const MeshRenderer& r) { return PatternId(r.pattern) * 2 + (r.unlit ? 1 : 0); }

// Past the shadow distance the map is faded out, so nothing is read at all.
// The shadow map covers the view's sphere and this much more, so it holds while the camera
// moves (about half a second of a car at speed) and still casters are drawn again only then.
constexpr float kShadowMargin = 1.25f;
// A caster that has stood still for this many frames is drawn into the map once, not per frame.
constexpr int kStillFrames = 30;
// The near map: a square of the sun's view around where the camera looks, drawn every frame at
// about forty texels a metre, so the car's shadow (and whatever else is near) has a smooth edge
// from one filtered compare, where the sun's map would need four for a softer, blurrier one.
constexpr int kNearTexels = 512;
constexpr float kNearAhead = 7.f;  // metres along the view: about where the chase camera has the car
constexpr float kNearHalf = 6.f;    // metres from the square's centre to its sides
constexpr float kShadowReach = 150.f;  // casters this far beyond the view toward the sun still cast

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  unsigned version = ~0u;
  GLuint vertices = 0, indices = 0;
  GLsizei indexCount = 0;
};

struct MeshVertex {
  glm::vec3 position, normal;
  glm::vec4 color;
};

struct WorldPass {
  std::function<void(const ViewInfo&)> draw;
  std::function<bool()> active;
};
using Overlay = std::function<void(glm::ivec2)>;

// The bound texture is read filtered, and clamped at its edges.
void FilteredAndClamped() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool NearlyEqual(std::span<const float> a, std::span<const float> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(std::abs(a[i] - b[i]) <= 1e-5f * std::max(1.f, std::abs(a[i])))) return false;
  return true;
}

// The shadow map's side for a 3D target: about one texel per pixel of its longer side.
int ShadowSizeFor(glm::ivec2 target) {
  int size = 512;
  while (size < 2048 && static_cast<float>(size) < 0.75f * static_cast<float>(std::max(target.x, target.y))) size *= 2;
  return size;
}

// The sun's shadow volume: its view-projection, where it is centred (sun view space) and how
// far it reaches, for the map's size and the sun's direction.
struct SunVolume {
  glm::mat4 viewProjection{1.f};
  glm::vec3 centre{0.f};
  float radius = 0.f;
  int texels = 0;
  glm::vec3 sunDirection{0.f};
  float texelMetres = 0.f;
};

// A caster as last seen, to tell which ones stand still.
struct CasterTrack {
  glm::mat4 model;
  const Mesh* mesh;
  unsigned version;
  int still;  // frames in a row it has not moved
  long seen;  // the frame it was last seen
};

bool Empty(glm::ivec4 r) { return r.x >= r.z || r.y >= r.w; }
glm::ivec4 Union(glm::ivec4 a, glm::ivec4 b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return {glm::min(glm::ivec2(a), glm::ivec2(b)), glm::max(glm::ivec2(a.z, a.w), glm::ivec2(b.z, b.w))};
}
bool Overlap(glm::ivec4 a, glm::ivec4 b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

// What the 3D part of a frame draws, gathered before any GL call.
struct ScenePlan {
  bool hasCamera = false;
  bool sky = false;
  glm::vec4 clear{0.f};
  ViewInfo view;
  glm::mat4 viewProjection{1.f};
  glm::mat4 light{1.f};
  float shadowTexelMetres = 0.f;
  uint64_t stillCasters = 0;  // which casters stand still
  glm::ivec4 movedTexels{0};  // the map's texels the moving casters cover
  glm::mat4 near{1.f};        // the near map's view-projection
  float nearTexelMetres = 0.f;
  glm::vec3 toSun{0.f};
  RenderSettings settings;
};

}  // namespace

struct RenderSystem::Gpu {
  std::array<GLuint, kLitVariants> lit{};  // built on first use
  std::array<long, kLitVariants> litUniformsFrame{};  // the frame whose uniforms each holds
  int litBuilt = 0;
  GLuint shadow = 0, sky = 0, sun = 0, uiTextured = 0, uiFlat = 0, upscale = 0;
  GLuint emptyVao = 0;
  // Every mesh is drawn through this one vertex array, its pointers set for each draw. The GL
  // driver lays out a vertex array's buffers one way for its first few changes and another way
  // after, and the software rasterizer compiles its vertex code again for each layout: with a
  // vertex array per mesh, that came a few draws into each mesh's life, while driving.
  GLuint meshVao = 0;
  GLuint instances = 0;
  GLsizeiptr instanceCapacity = 0;
  bool frameDrawn = false;
  uint64_t shownSignature = 0;
  bool shownMoving = false;  // a world pass was active in the frame shown
  // The sun's shadow map. Casters that stand still are drawn into it once, and again only when
  // the light, its volume or the set of still casters changes; the moving ones (the car, moving
  // props) are drawn each frame, into just the texels they cover now and covered last time,
  // over the still casters drawn again there.
  GLuint shadowFrame = 0, shadowMap = 0;
  int shadowSize = 0;
  SunVolume sunVolume;  // kept while it holds the view
  std::unordered_map<const MeshRenderer*, CasterTrack> casterTracks;
  bool shadowDrawn = false;  // what the map holds: drawn with this light, these still casters
  glm::mat4 shadowLight{1.f};
  uint64_t shadowStill = 0;
  glm::ivec4 shadowMoved{0};  // and the moving casters' texels then
  GLuint nearFrame = 0, nearMap = 0;
  bool nearEmpty = false;  // cleared with nothing drawn since
  // The 3D part's target at the render scale, copied up to the window (which has no depth).
  GLuint sceneFrame = 0, sceneColor = 0, sceneDepth = 0;
  glm::ivec2 sceneSize{0};
  float renderScale = 1.f;
  GLuint uiVao = 0, uiVertices = 0;
  glm::ivec2 viewport{0};
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  Registry<WorldPass> worldPasses;
  std::map<int, Registry<Overlay>> overlays;  // by order
  std::vector<Draw> opaque, casters, translucent, shadowDraws, nearDraws;
  std::vector<Instance> staging;
  std::vector<float> sceneKey, shownSceneKey;  // the 3D part's numbers, this frame's and shown
  std::vector<DrawList2D> uiLists;  // this frame's overlays, drawn after the 3D part
  size_t uiListsUsed = 0;
  ScenePlan plan;
  long frames = 0;

  GpuMesh& Upload(const std::shared_ptr<Mesh>& mesh);
  GLuint LitProgram(int index);
  // The software rasterizer compiles a program's machine code for the state it is first drawn
  // with, and a first draw while driving would stall that frame for tens of milliseconds: each
  // variant a renderer in a loaded scene may be drawn with (active or not, seen or not) is built
  // and drawn once, with nothing to cover, as soon as its scene has loaded.
  std::array<uint8_t, kLitVariants> warmed{};  // bit 1: drawn opaque, bit 2: translucent
  std::vector<std::pair<int, uint8_t>> toWarm;
  uint64_t scannedScenes = 0;
  std::shared_ptr<Mesh> warmMesh;
  void Want(const MeshRenderer& r);
  void WantLoadedScenes();
  void Warm(GLintptr at, int& drawCalls);
  // The same for the overlays' textured program and the copy up, which are compiled per kind of
  // texture: each format (colour, coverage) with a power-of-two side or not, across and down. A
  // picture of a new kind first shown while driving (a banner) would otherwise stall that frame.
  // Done in the first frame with nothing new to show (the menu, once it stands), so it adds
  // nothing to the start.
  bool overlaysWarmed = false;
  void WarmOverlays();
  void UseLit(int index);  // with this frame's uniforms
  // One instanced call per run of the same mesh; `lit` also switches to each run's lit variant.
  void DrawGroups(std::vector<Draw>& draws, GLintptr base, int& drawCalls, bool lit);
  void Draw2DList(const DrawList2D& list);
  void ResizeShadowMap(int size);
  void ResizeSceneTarget(glm::ivec2 size);
  void BindSceneTarget() const;
  bool GatherScene(glm::ivec2 target, Fingerprint& sign, RenderStats& stats);
  void DrawScene(RenderStats& stats);
  glm::ivec2 SceneTargetSize() const { return sceneSize; }
};

RenderSystem* RenderSystem::current() { return Engine::Exists() ? Engine::Current().GetSystem<RenderSystem>() : nullptr; }

RenderSystem::RenderSystem(glm::ivec2 size) : window_(size), gpu_(std::make_unique<Gpu>()) {
  Gpu& g = *gpu_;
  g.LitProgram(0);  // the common variant: a driver that can't build it fails here
  g.shadow = Program("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
  g.sky = Program("sky", shaders::kSkyVertex, shaders::kSkyFragment);
  g.sun = Program("sun", shaders::kSunVertex, shaders::kSunFragment);
  g.uiTextured = Program("2D", shaders::k2DVertex, shaders::k2DTexturedFragment);
  g.uiFlat = Program("2D", shaders::k2DVertex, shaders::k2DFlatFragment);
  g.upscale = Program("upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment);
  // Their one texture each is read from unit 0, for good.
  for (auto [program, sampler] : {std::pair{g.uiTextured, "uTexture"}, std::pair{g.upscale, "uScene"}}) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, sampler), 0);
  }
  glGenVertexArrays(1, &g.emptyVao);
  glGenBuffers(1, &g.instances);
  glGenVertexArrays(1, &g.meshVao);
  glBindVertexArray(g.meshVao);
  for (GLuint a = 0; a <= 10; ++a) glEnableVertexAttribArray(a);
  for (GLuint a = 3; a <= 10; ++a) glVertexAttribDivisor(a, 1);
  glBindVertexArray(0);
  g.warmMesh = Mesh::Box(glm::vec3(1.f));

  for (auto [map, frame] : {std::pair{&g.shadowMap, &g.shadowFrame}, std::pair{&g.nearMap, &g.nearFrame}}) {
    glGenTextures(1, map);
    glBindTexture(GL_TEXTURE_2D, *map);
    FilteredAndClamped();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, frame);
    glBindFramebuffer(GL_FRAMEBUFFER, *frame);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *map, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  glBindTexture(GL_TEXTURE_2D, g.nearMap);
  // Sixteen bits a texel: half the memory of 24 (stored as 32), and steps of a few millimetres
  // over the light's depth, far finer than the compare's bias.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kNearTexels, kNearTexels, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);

  glGenVertexArrays(1, &g.uiVao);
  glGenBuffers(1, &g.uiVertices);
  glBindVertexArray(g.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVertices);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, position)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, color)));
  glBindVertexArray(0);

  // Overlays are recorded, not drawn, so an unchanged frame costs no GL work at all.
  Draw2D::SetRenderer([this](const DrawList2D& list) {
    Gpu& g = *gpu_;
    if (g.uiListsUsed == g.uiLists.size()) g.uiLists.emplace_back();
    DrawList2D& copy = g.uiLists[g.uiListsUsed++];
    copy.vertices.assign(list.vertices.begin(), list.vertices.end());
    copy.batches.assign(list.batches.begin(), list.batches.end());
  });
}

void RenderSystem::Gpu::ResizeShadowMap(int size) {
  if (size == shadowSize) return;
  shadowSize = size;
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  shadowDrawn = false;  // undefined until drawn whole
  // A part of the map is cleared under a scissor, which the driver does with a program of its
  // own: cleared so once now, so that it is compiled here and not when the car first moves.
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFrame);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

void RenderSystem::Gpu::ResizeSceneTarget(glm::ivec2 size) {
  if (sceneFrame && size == sceneSize) return;
  if (!sceneFrame) {
    glGenFramebuffers(1, &sceneFrame);
    glGenTextures(1, &sceneColor);
    glGenRenderbuffers(1, &sceneDepth);
  }
  sceneSize = size;
  // Stored as the window is (BGRA), which the software rasterizer copies up on its fast path,
  // in half the time. Only the unsized format lets the driver match the BGRA given here; a
  // sized RGBA8 is stored as RGBA.
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  FilteredAndClamped();
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFrame);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderSystem::Gpu::BindSceneTarget() const {
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFrame);
  glm::ivec2 size = SceneTargetSize();
  glViewport(0, 0, size.x, size.y);
}

RenderSystem::~RenderSystem() {
  Draw2D::SetRenderer(nullptr);
  Gpu& g = *gpu_;
  for (auto& [mesh, m] : g.meshes) {
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
  }
  for (GLuint p : g.lit)
    if (p) glDeleteProgram(p);
  for (GLuint p : {g.shadow, g.sky, g.sun, g.uiTextured, g.uiFlat, g.upscale}) glDeleteProgram(p);
  glDeleteVertexArrays(1, &g.emptyVao);
  glDeleteVertexArrays(1, &g.meshVao);
  glDeleteVertexArrays(1, &g.uiVao);
  glDeleteBuffers(1, &g.instances);
  glDeleteBuffers(1, &g.uiVertices);
  glDeleteTextures(1, &g.shadowMap);
  glDeleteTextures(1, &g.nearMap);
  glDeleteFramebuffers(1, &g.shadowFrame);
  glDeleteFramebuffers(1, &g.nearFrame);
  if (g.sceneFrame) {
    glDeleteFramebuffers(1, &g.sceneFrame);
    glDeleteTextures(1, &g.sceneColor);
    glDeleteRenderbuffers(1, &g.sceneDepth);
  }
}

Registration RenderSystem::AddWorldPass(std::function<void(const ViewInfo&)> pass, std::function<bool()> active) {
  return gpu_->worldPasses.Add({std::move(pass), std::move(active)});
}

Registration RenderSystem::AddOverlay(int order, std::function<void(glm::ivec2 viewport)> overlay) {
  return gpu_->overlays[order].Add(std::move(overlay));
}

GpuMesh& RenderSystem::Gpu::Upload(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& m = meshes[mesh.get()];
  // The same address may now hold a different mesh: the old one's entry is stale.
  if (m.vertices && m.source.lock() != mesh) m.version = ~0u;
  if (m.vertices && m.version == mesh->version()) return m;
  if (!m.vertices) {
    glGenBuffers(1, &m.vertices);
    glGenBuffers(1, &m.indices);
  }
  std::vector<MeshVertex> data(mesh->positions.size());
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = {mesh->positions[i], i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0),
               i < mesh->colors.size() ? mesh->colors[i] : glm::vec4(1.f)};
  glBindVertexArray(0);  // the index buffer's binding belongs to the bound vertex array
  glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(MeshVertex)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  m.source = mesh;
  m.version = mesh->version();
  m.indexCount = static_cast<GLsizei>(mesh->indices.size());
  return m;
}

GLuint RenderSystem::Gpu::LitProgram(int index) {
  if (lit[index]) return lit[index];
  int unlit = index % 2, pattern = index / 2;
  std::string source = "#version 330 core\n#define PATTERN " + std::to_string(pattern) + "\n#define UNLIT " +
                       std::to_string(unlit) + "\n" + shaders::kLitFragment;
  lit[index] = Program("lit", shaders::kLitVertex, source.c_str());
  ++litBuilt;
  return lit[index];
}

void RenderSystem::Gpu::UseLit(int index) {
  GLuint program = LitProgram(index);
  glUseProgram(program);
  if (litUniformsFrame[index] == frames) return;
  litUniformsFrame[index] = frames;
  const RenderSettings& settings = plan.settings;
  auto uniform = [program](const char* name) { return glGetUniformLocation(program, name); };
  glUniformMatrix4fv(uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(plan.viewProjection));
  glUniformMatrix4fv(uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(plan.light));
  glUniform3fv(uniform("uToSun"), 1, glm::value_ptr(plan.toSun));
  glUniform3fv(uniform("uSunColor"), 1, glm::value_ptr(settings.sunColor));
  glUniform3fv(uniform("uAmbient"), 1, glm::value_ptr(settings.ambientColor));
  glUniform3fv(uniform("uFogColor"), 1, glm::value_ptr(settings.fogColor));
  glUniform2f(uniform("uFog"), settings.fogStart, settings.fogEnd);
  glUniform3fv(uniform("uCameraPosition"), 1, glm::value_ptr(plan.view.cameraPosition));
  glUniform2f(uniform("uShadow"), plan.shadowTexelMetres, settings.shadowDistance);
  glUniformMatrix4fv(uniform("uNearViewProjection"), 1, GL_FALSE, glm::value_ptr(plan.near));
  glUniform1f(uniform("uNearTexel"), plan.nearTexelMetres);
  glUniform1i(uniform("uShadowMap"), 0);
  glUniform1i(uniform("uNearMap"), 1);
}

void RenderSystem::Gpu::Want(const MeshRenderer& r) {
  int index = Material(r);
  uint8_t pass = r.translucent ? 2 : 1;
  if (warmed[index] & pass) return;
  warmed[index] |= pass;  // from here on, it is as good as drawn: Warm draws it this frame
  toWarm.emplace_back(index, pass);
}

void RenderSystem::Gpu::WantLoadedScenes() {
  Fingerprint scenes;
  std::vector<Scene*> loaded = SceneLoader::LoadedScenes();
  for (Scene* scene : loaded) {
    scenes.Value(scene);
    scenes.Value(scene->isLoaded());
  }
  if (scenes.h == scannedScenes) return;
  scannedScenes = scenes.h;
  std::vector<MeshRenderer*> found;
  for (Scene* scene : loaded)
    for (const auto& root : scene->roots()) root->GetComponentsInChildren(found, true);
  for (MeshRenderer* r : found) Want(*r);
}

void RenderSystem::Gpu::Warm(GLintptr at, int& drawCalls) {
  Upload(warmMesh);  // any mesh: the vertex layout is the same for all
  std::vector<Draw> one{Draw{warmMesh.get(), 0.f, 0.f, Instance{}, 0}};
  // In the passes' own state: the driver's code is made for the state it is drawn in.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  for (auto [index, pass] : toWarm) {
    bool translucent = pass == 2;
    glDepthMask(translucent ? GL_FALSE : GL_TRUE);
    if (translucent) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    one[0].material = index;
    DrawGroups(one, at, drawCalls, true);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  toWarm.clear();
}

void RenderSystem::Gpu::WarmOverlays() {
  overlaysWarmed = true;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, 1, 1);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(uiTextured);
  glUniform2f(glGetUniformLocation(uiTextured, "uViewport"), 1.f, 1.f);
  const Vertex2D quad[] = {{{0, 0}, {0, 0}, glm::vec4(0.f)}, {{1, 0}, {1, 0}, glm::vec4(0.f)}, {{0, 1}, {0, 1}, glm::vec4(0.f)}};
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVertices);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
  glActiveTexture(GL_TEXTURE0);
  std::vector<std::shared_ptr<Texture>> kinds;
  const std::vector<uint8_t> coverage(9);  // read at the first upload, below
  for (glm::ivec2 size : {glm::ivec2(2, 2), glm::ivec2(2, 3), glm::ivec2(3, 2), glm::ivec2(3, 3)}) {
    kinds.push_back(Texture::FromImage(Image(size.x, size.y)));
    kinds.push_back(Texture::FromCoverage(size, std::span(coverage).first(static_cast<size_t>(size.x * size.y))));
  }
  for (const auto& t : kinds) {
    glBindTexture(GL_TEXTURE_2D, t->id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  // And the copy up, for a 3D target of each kind: a render scale of 0.8 makes it 1024 across.
  glDisable(GL_BLEND);
  glUseProgram(upscale);
  glBindVertexArray(emptyVao);
  for (glm::ivec2 size : {glm::ivec2(2, 2), glm::ivec2(2, 3), glm::ivec2(3, 2), glm::ivec2(3, 3)}) {
    GLuint target = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    FilteredAndClamped();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDeleteTextures(1, &target);
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
}

// Draws the list (sorted here by mesh) one instanced call per run; its instances were put in
// the instance buffer from `base` on, in the same order.
void RenderSystem::Gpu::DrawGroups(std::vector<Draw>& draws, GLintptr base, int& drawCalls, bool lit) {
  size_t i = 0;
  int program = -1;
  while (i < draws.size()) {
    size_t end = i;
    while (end < draws.size() && draws[end].mesh == draws[i].mesh && (!lit || draws[end].material == draws[i].material))
      ++end;
    if (lit && draws[i].material != program) UseLit(program = draws[i].material);
    const GpuMesh& m = meshes.at(draws[i].mesh);
    glBindVertexArray(meshVao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    GLintptr at = base + static_cast<GLintptr>(i * sizeof(Instance));
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(at + offsetof(Instance, model) + c * sizeof(glm::vec4)));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(7 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(at + offsetof(Instance, normal) + c * sizeof(glm::vec4)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(at + offsetof(Instance, color)));
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - i));
    ++drawCalls;
    i = end;
  }
}

void RenderSystem::Gpu::Draw2DList(const DrawList2D& list) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, viewport.x, viewport.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (GLuint program : {uiTextured, uiFlat}) {
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "uViewport"), static_cast<float>(viewport.x),
                static_cast<float>(viewport.y));
  }
  glUseProgram(uiTextured);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex2D)), list.vertices.data(),
               GL_STREAM_DRAW);
  GLuint program = uiTextured;
  for (const Batch2D& b : list.batches) {
    GLuint id = b.texture ? b.texture->id() : 0;
    if (GLuint wanted = id ? uiTextured : uiFlat; wanted != program) glUseProgram(program = wanted);
    if (id) glBindTexture(GL_TEXTURE_2D, id);
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(b.clip.x, viewport.y - b.clip.y - b.clip.h, b.clip.w, b.clip.h);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

namespace {

// The sphere around the view's first `distance` metres, in the sun's view space: what the
// shadow map must cover this frame.
struct SunSphere {
  glm::mat4 view;
  glm::vec3 centre;
  float radius;
};

SunSphere ViewSphere(const Camera& camera, float aspect, glm::vec3 sunDirection, float distance) {
  // The smallest sphere around the view's slice from the near plane to `distance`: its centre
  // lies on the view axis where the near and far corners are equally far (or at the far plane).
  float n = camera.nearClipPlane, f = std::max(std::min(distance, camera.farClipPlane), n + 1.f);
  float spread = std::tan(glm::radians(camera.fieldOfView) * 0.5f) * std::sqrt(1.f + aspect * aspect);
  float nearCorner = n * spread, farCorner = f * spread;
  float z = std::clamp((f * f - n * n + farCorner * farCorner - nearCorner * nearCorner) / (2.f * (f - n)), n, f);
  float radius = std::max(std::hypot(f - z, farCorner), std::hypot(z - n, nearCorner));
  glm::vec3 centre = camera.gameObject()->position() + camera.gameObject()->forward() * z;
  glm::vec3 up = std::abs(sunDirection.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 view = glm::lookAt(glm::vec3(0.f), sunDirection, up);
  return {view, glm::vec3(view * glm::vec4(centre, 1.f)), radius};
}

// An orthographic light volume around `centre` (sun view space), its centre in texel steps so
// the shadows do not shimmer as it moves.
SunVolume VolumeAround(const SunSphere& sphere, float radius, int texels, glm::vec3 sunDirection) {
  float texel = 2.f * radius / static_cast<float>(texels);
  glm::vec3 c = sphere.centre;
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  glm::mat4 projection = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                    -c.z - radius - kShadowReach, -c.z + radius);
  return {projection * sphere.view, c, radius, texels, sunDirection, texel};
}

// The near map's square around `point`, over the sun volume's depth, in its own texel steps.
glm::mat4 NearVolume(const glm::mat4& sunView, const SunVolume& sun, glm::vec3 point) {
  float texel = 2.f * kNearHalf / static_cast<float>(kNearTexels);
  glm::vec3 c = glm::vec3(sunView * glm::vec4(point, 1.f));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  glm::mat4 projection = glm::ortho(c.x - kNearHalf, c.x + kNearHalf, c.y - kNearHalf, c.y + kNearHalf,
                                    -sun.centre.z - sun.radius - kShadowReach, -sun.centre.z + sun.radius);
  return projection * sunView;
}

// True when the volume still holds the whole sphere.
bool Holds(const SunVolume& v, const SunSphere& s, int texels, glm::vec3 sunDirection) {
  if (v.texels != texels || v.sunDirection != sunDirection) return false;
  glm::vec3 d = glm::abs(s.centre - v.centre);
  return std::max({d.x, d.y, d.z}) + s.radius <= v.radius;
}

}  // namespace

void RenderSystem::Render() {
  gpu_->viewport = window_.size();
  if (gpu_->viewport.x <= 0 || gpu_->viewport.y <= 0) return;  // minimised
  if (DrawFrame(window_.TakeDamage())) {
    window_.Swap();
    ++presented_;
    if (adaptive_) {
      float scale = adaptive_->Frame(window_.frameWork());
      if (scale != gpu_->renderScale) Log::Info("render scale {:.2f}, following the frame rate", scale);
      gpu_->renderScale = scale;
    }
  } else {
    // The back buffer is not shown: drawn again whole before the next swap.
    if (!gpu_->overlaysWarmed) gpu_->WarmOverlays();
    window_.Wait();  // the window still shows this very frame
  }
}

std::optional<float> RenderSystem::MeasureRenderScale() {
  Gpu& g = *gpu_;
  std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  bool software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                  renderer.find("swrast") != std::string::npos;
  if (!software) return std::nullopt;
  // The sun's disc over the whole window (a cheap shader over every pixel), timed a few times:
  // the fill rate.
  glm::ivec2 size = window_.size();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(g.sun);
  glUniformMatrix4fv(glGetUniformLocation(g.sun, "uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(glm::mat4(1.f)));
  glUniform4f(glGetUniformLocation(g.sun, "uQuad"), 0.f, 0.f, 1.f, 1.f);
  glBindVertexArray(g.emptyVao);
  double best = 1e9;
  for (int i = 0; i < 4; ++i) {
    auto start = std::chrono::steady_clock::now();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (i > 0) best = std::min(best, ms);  // the first pays for compiling
  }
  glBindVertexArray(0);
  // Measured on software GL: the 3D part at full size costs about six and a half such fills, the
  // copy up and the UI about seven tenths, and the game's own work about 4 ms; all within a
  // 60 Hz frame.
  constexpr double kSceneFills = 6.5, kFixedFills = 0.7, kGameMs = 4.0;
  double fill = std::max(best, 1e-3);
  double budget = std::max(kFrameMs - kGameMs - kFixedFills * fill, 0.0);
  float scale = static_cast<float>(std::sqrt(budget / (kSceneFills * fill)));
  scale = std::clamp(std::floor(scale * AdaptiveScale::kGrid) / AdaptiveScale::kGrid, kMinRenderScale, 1.f);
  Log::Info("render scale {:.2f}: a full-window fill takes {:.1f} ms on {}", scale, best, renderer);
  return scale;
}

void RenderSystem::SetRenderScale(float scale) {
  adaptive_.reset();
  gpu_->renderScale = std::clamp(scale, kMinRenderScale, 1.f);
}

void RenderSystem::AdaptRenderScale(bool followFrames) {
  std::optional<float> measured = MeasureRenderScale();
  SetRenderScale(measured.value_or(1.f));
  if (measured && followFrames) adaptive_.emplace(kMinRenderScale, *measured, kFrameMs / 1000.0);
}

float RenderSystem::renderScale() const { return gpu_->renderScale; }

bool RenderSystem::DrawFrame(bool force) {
  Gpu& g = *gpu_;
  stats_ = {};
  if (++g.frames % 600 == 0) {  // free the buffers of meshes that are gone
    std::erase_if(g.meshes, [](auto& entry) {
      if (!entry.second.source.expired()) return false;
      glDeleteBuffers(1, &entry.second.vertices);
      glDeleteBuffers(1, &entry.second.indices);
      return true;
    });
  }
  glm::ivec2 target = glm::max(glm::ivec2(glm::round(glm::vec2(g.viewport) * g.renderScale)), glm::ivec2(1));
  Fingerprint sign;
  sign.Value(g.viewport);
  sign.Value(target);
  bool moving = g.GatherScene(target, sign, stats_);
  g.uiListsUsed = 0;
  for (const auto& [order, overlays] : g.overlays)
    overlays.ForEach([&](const Overlay& overlay) {
      overlay(g.viewport);
      Draw2D::Flush();
    });
  for (size_t i = 0; i < g.uiListsUsed; ++i) {
    const DrawList2D& list = g.uiLists[i];
    sign.Bytes(list.vertices.data(), list.vertices.size() * sizeof(Vertex2D));
    for (const Batch2D& b : list.batches) {
      sign.Value(b.texture);
      sign.Value(b.texture ? b.texture->size() : glm::ivec2(0));
      sign.Value(b.clipped);
      sign.Value(b.clip);
      sign.Value(b.first);
      sign.Value(b.count);
    }
  }
  // The frame after an effect ends is drawn too: the one shown still has the effect in it.
  if (!force && !moving && !g.shownMoving && g.frameDrawn && sign.h == g.shownSignature &&
      NearlyEqual(g.sceneKey, g.shownSceneKey))
    return false;

  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  if (g.plan.hasCamera) {
    int built = g.litBuilt;
    g.DrawScene(stats_);
    stats_.programsBuilt = g.litBuilt - built;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, g.viewport.x, g.viewport.y);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (size_t i = 0; i < g.uiListsUsed; ++i) g.Draw2DList(g.uiLists[i]);
  g.frameDrawn = true;
  g.shownSignature = sign.h;
  g.shownMoving = moving;
  g.shownSceneKey.swap(g.sceneKey);
  return true;
}

// The CPU half of the 3D part: camera, culling, instances. True when a world pass has
// something of its own in motion (particles), so the frame must be drawn whatever else holds.
bool RenderSystem::Gpu::GatherScene(glm::ivec2 target, Fingerprint& sign, RenderStats& stats) {
  Gpu& g = *this;
  ScenePlan& plan = g.plan;
  Camera* camera = Camera::current();
  plan.hasCamera = camera != nullptr;
  g.opaque.clear();
  g.casters.clear();
  g.translucent.clear();
  sign.Value(plan.hasCamera);
  if (!camera) return false;
  Environment* environment = Environment::current();
  plan.settings = environment ? environment->settings : RenderSettings{};
  const RenderSettings& settings = plan.settings;
  float aspect = static_cast<float>(g.viewport.x) / static_cast<float>(g.viewport.y);
  plan.view = {camera->ViewMatrix(), camera->ProjectionMatrix(aspect), camera->gameObject()->position(), target};
  plan.viewProjection = plan.view.projection * plan.view.view;
  plan.toSun = -glm::normalize(settings.sunDirection);
  plan.sky = camera->clearFlags == CameraClear::Sky;
  plan.clear = camera->clearColor;
  int shadowSize = ShadowSizeFor(target);
  glm::vec3 sunDirection = glm::normalize(settings.sunDirection);
  SunSphere sphere = ViewSphere(*camera, aspect, sunDirection, settings.shadowDistance);
  if (!Holds(g.sunVolume, sphere, shadowSize, sunDirection))
    g.sunVolume = VolumeAround(sphere, std::ceil(sphere.radius * kShadowMargin), shadowSize, sunDirection);
  plan.light = g.sunVolume.viewProjection;
  plan.shadowTexelMetres = g.sunVolume.texelMetres;
  plan.near = NearVolume(sphere.view, g.sunVolume,
                         camera->gameObject()->position() + camera->gameObject()->forward() * kNearAhead);
  plan.nearTexelMetres = 2.f * kNearHalf / static_cast<float>(kNearTexels);

  // Gather, cull and sort.
  Frustum cameraFrustum(plan.viewProjection), lightFrustum(plan.light);
  glm::vec2 castersLow(1.f), castersHigh(-1.f);  // across the light, in its clip space
  Fingerprint stillCasters;
  g.WantLoadedScenes();
  for (MeshRenderer* r : FindObjectsOfType<MeshRenderer>()) {
    if (!r->enabled() || !r->mesh || r->mesh->indices.empty()) continue;
    g.Want(*r);
    glm::mat4 model = r->gameObject()->WorldMatrix();
    Bounds box = r->mesh->bounds().Transformed(model);
    bool seen = cameraFrustum.Intersects(box);
    bool casts = r->castShadows && !r->translucent && lightFrustum.Intersects(box);
    if (!seen) ++stats.culled;
    if (!seen && !casts) continue;
    g.Upload(r->mesh);
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    // Kerb bands run along the object's longer horizontal side, in metres as the shader sees it.
    glm::vec3 extent = r->mesh->bounds().extents() *
                       glm::vec3(glm::length(model[0]), glm::length(model[1]), glm::length(model[2]));
    Instance in{model,
                {glm::vec4(normal[0], static_cast<float>(PatternId(r->pattern))),
                 glm::vec4(normal[1], r->unlit ? 1.f : 0.f),
                 glm::vec4(normal[2], extent.x > extent.z ? 1.f : 0.f)},
                r->color};
    float distance = glm::distance(box.center(), plan.view.cameraPosition);
    Draw draw{r->mesh.get(), distance, glm::length(extent), in, Material(*r)};
    draw.nearest = glm::distance(glm::clamp(plan.view.cameraPosition, box.min, box.max), plan.view.cameraPosition);
    if (seen) (r->translucent ? g.translucent : g.opaque).push_back(draw);
    if (casts) {
      Bounds nearAcross = box.Transformed(plan.near);
      draw.near = nearAcross.max.x > -1.f && nearAcross.min.x < 1.f && nearAcross.max.y > -1.f && nearAcross.min.y < 1.f;
      Bounds across = box.Transformed(plan.light);
      castersLow = glm::min(castersLow, glm::vec2(across.min));
      castersHigh = glm::max(castersHigh, glm::vec2(across.max));
      draw.across = {across.min.x, across.min.y, across.max.x, across.max.y};
      // Poses compared within a tolerance, as for the frame's key below.
      CasterTrack& track = g.casterTracks[r];
      bool still = track.seen == g.frames - 1 && track.mesh == r->mesh.get() && track.version == r->mesh->version() &&
                   NearlyEqual(std::span(&track.model[0][0], 16), std::span(&model[0][0], 16));
      track = {model, r->mesh.get(), r->mesh->version(), still ? track.still + 1 : 0, g.frames};
      draw.moving = track.still < kStillFrames;
      if (!draw.moving) {
        stillCasters.Value(r);
        stillCasters.Value(draw.mesh);
        stillCasters.Value(r->mesh->version());
      }
      g.casters.push_back(draw);
    }
  }
  std::erase_if(g.casterTracks, [&g](const auto& entry) { return entry.second.seen != g.frames; });
  // Shadows fall along the light, so texels are needed only across the casters' own extent:
  // a few casters (a showroom) get the map zoomed onto them, in powers of two on the same
  // texel grid (no shimmer as they move), up to the density of a 2048 map over the whole view.
  float zoom = 1.f;
  glm::vec2 zoomCentre(0.f);
  if (!g.casters.empty()) {
    castersLow = glm::max(castersLow, glm::vec2(-1.f));
    castersHigh = glm::min(castersHigh, glm::vec2(1.f));
    float extent = std::max(castersHigh.x - castersLow.x, castersHigh.y - castersLow.y);
    float most = 2048.f / static_cast<float>(shadowSize);
    float margin = 4.f / static_cast<float>(shadowSize);  // the centre's snap moves it by under a texel
    while (zoom < most && extent * zoom * 2.f <= 2.f - margin) zoom *= 2.f;
    if (zoom > 1.f) {
      float texel = 2.f / (static_cast<float>(shadowSize) * zoom);
      zoomCentre = glm::round((castersLow + castersHigh) * 0.5f / texel) * texel;
      plan.light = glm::scale(glm::mat4(1.f), glm::vec3(zoom, zoom, 1.f)) *
                   glm::translate(glm::mat4(1.f), glm::vec3(-zoomCentre, 0.f)) * plan.light;
      plan.shadowTexelMetres /= zoom;
    }
  }
  // Each caster's texels in the map, a texel wider all round for rounding.
  plan.movedTexels = glm::ivec4(0);
  float texels = static_cast<float>(shadowSize);
  for (Draw& d : g.casters) {
    glm::vec4 clip = (d.across - glm::vec4(zoomCentre, zoomCentre)) * zoom;
    glm::vec4 at = (clip * 0.5f + 0.5f) * texels;
    d.texels = glm::clamp(glm::ivec4(glm::floor(at.x) - 1, glm::floor(at.y) - 1, glm::ceil(at.z) + 1, glm::ceil(at.w) + 1),
                          0, shadowSize);
    if (d.moving) plan.movedTexels = Union(plan.movedTexels, d.texels);
  }
  plan.stillCasters = stillCasters.h;
  // One call per mesh (and variant), its instances near to far, and smaller objects before
  // larger: the ground and the big surfaces come last and skip the pixels the rest hide, which
  // on the software rasterizer takes a fifth to a third off the lit pass. By size, not
  // distance: the order decides between surfaces a hair apart (a pool of light on a road),
  // which must not change as the view moves. Not grouped by variant first, for the same reason.
  auto byMesh = [](const Draw& a, const Draw& b) {
    if (a.size != b.size) return a.size < b.size;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.material != b.material ? a.material < b.material : a.distance < b.distance;
  };
  std::sort(g.opaque.begin(), g.opaque.end(), byMesh);
  std::sort(g.casters.begin(), g.casters.end(), byMesh);
  g.nearDraws.clear();
  for (const Draw& d : g.casters)
    if (d.near) g.nearDraws.push_back(d);
  // Far to near, one call each: the nearer blends over the farther.
  std::sort(g.translucent.begin(), g.translucent.end(),
            [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
  stats.visible = static_cast<int>(g.opaque.size() + g.translucent.size());
  stats.shadowCasters = static_cast<int>(g.casters.size());

  // Transforms are compared within a tolerance: a still body's pose can come back from the
  // physics a rounding step off, which nobody could see.
  auto key = [&g](const auto& v) {
    const float* f = reinterpret_cast<const float*>(&v);
    g.sceneKey.insert(g.sceneKey.end(), f, f + sizeof v / sizeof(float));
  };
  g.sceneKey.clear();
  key(plan.view.view);
  key(plan.view.projection);
  key(plan.view.cameraPosition);
  key(plan.clear);
  key(settings);
  for (const std::vector<Draw>* list : {&g.opaque, &g.casters, &g.translucent})
    for (const Draw& d : *list) key(d.instance);
  sign.Value(plan.sky);
  sign.Value(g.opaque.size());
  sign.Value(g.casters.size());
  for (const std::vector<Draw>* list : {&g.opaque, &g.casters, &g.translucent})
    for (const Draw& d : *list) {
      sign.Value(d.mesh);
      sign.Value(d.mesh->version());
    }
  bool moving = false;
  g.worldPasses.ForEach([&](const WorldPass& p) { moving = moving || !p.active || p.active(); });
  return moving;
}

void RenderSystem::Gpu::DrawScene(RenderStats& stats) {
  Gpu& g = *this;
  const ScenePlan& plan = g.plan;
  const RenderSettings& settings = plan.settings;
  glm::ivec2 target = plan.view.viewport;
  g.ResizeSceneTarget(target);
  g.ResizeShadowMap(ShadowSizeFor(target));

  // The shadow map is drawn whole when what it holds is not this frame's light or still casters;
  // otherwise only where the moving casters are now or were when it was last drawn, and there
  // the still casters that reach into it too. With nothing moving, it is not drawn at all.
  bool whole = !g.shadowDrawn || plan.light != g.shadowLight || plan.stillCasters != g.shadowStill;
  glm::ivec4 redraw = whole ? glm::ivec4(0, 0, g.shadowSize, g.shadowSize) : Union(g.shadowMoved, plan.movedTexels);
  g.shadowDraws.clear();
  if (!Empty(redraw))
    for (const Draw& d : g.casters)
      if (whole || d.moving || Overlap(d.texels, redraw)) g.shadowDraws.push_back(d);

  g.staging.clear();
  for (const std::vector<Draw>* list : {&g.opaque, &g.shadowDraws, &g.nearDraws, &g.translucent})
    for (const Draw& d : *list) g.staging.push_back(d.instance);
  if (!g.toWarm.empty()) {
    // A speck in the target's first pixel, just in front of the near plane: drawn under a
    // scissor of that pixel before the target is cleared, so it leaves nothing behind.
    Instance speck{glm::inverse(plan.viewProjection) * glm::translate(glm::mat4(1.f), glm::vec3(-0.999f, -0.999f, -0.99f)) *
                       glm::scale(glm::mat4(1.f), glm::vec3(0.002f)),
                   {glm::vec4(1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0)},
                   glm::vec4(1.f)};
    g.staging.push_back(speck);
  }
  GLsizeiptr bytes = static_cast<GLsizeiptr>(g.staging.size() * sizeof(Instance));
  glBindBuffer(GL_ARRAY_BUFFER, g.instances);
  if (bytes > g.instanceCapacity) g.instanceCapacity = std::max<GLsizeiptr>(bytes * 2, 64 * 1024);
  glBufferData(GL_ARRAY_BUFFER, g.instanceCapacity, nullptr, GL_STREAM_DRAW);  // orphan last frame's
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, g.staging.data());
  GLintptr castersAt = static_cast<GLintptr>(g.opaque.size() * sizeof(Instance));
  GLintptr nearAt = castersAt + static_cast<GLintptr>(g.shadowDraws.size() * sizeof(Instance));
  GLintptr translucentAt = nearAt + static_cast<GLintptr>(g.nearDraws.size() * sizeof(Instance));
  GLintptr warmAt = translucentAt + static_cast<GLintptr>(g.translucent.size() * sizeof(Instance));

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // open meshes (planes) cast from either side
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.f);
  glUseProgram(g.shadow);
  GLint lightAt = glGetUniformLocation(g.shadow, "uLightViewProjection");
  // The near map has the near part of the view again, each frame; with nothing near, one clear.
  if (!g.nearDraws.empty() || !g.nearEmpty) {
    glBindFramebuffer(GL_FRAMEBUFFER, g.nearFrame);
    glViewport(0, 0, kNearTexels, kNearTexels);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUniformMatrix4fv(lightAt, 1, GL_FALSE, glm::value_ptr(plan.near));
    g.DrawGroups(g.nearDraws, nearAt, stats.drawCalls, false);
    g.nearEmpty = g.nearDraws.empty();
  }
  if (!Empty(redraw)) {
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFrame);
    glViewport(0, 0, g.shadowSize, g.shadowSize);
    if (!whole) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(redraw.x, redraw.y, redraw.z - redraw.x, redraw.w - redraw.y);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    glUniformMatrix4fv(lightAt, 1, GL_FALSE, glm::value_ptr(plan.light));
    g.DrawGroups(g.shadowDraws, castersAt, stats.drawCalls, false);
    glDisable(GL_SCISSOR_TEST);
    g.shadowDrawn = true;
    g.shadowLight = plan.light;
    g.shadowStill = plan.stillCasters;
    g.shadowMoved = plan.movedTexels;
    stats.shadowWhole = whole;
    stats.shadowDrawn = static_cast<int>(g.shadowDraws.size());
  }
  glDisable(GL_POLYGON_OFFSET_FILL);

  g.BindSceneTarget();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.nearMap);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.shadowMap);
  if (!g.toWarm.empty()) g.Warm(warmAt, stats.drawCalls);

  // The sky covers whatever no mesh does, so only a solid background needs the colour cleared.
  glm::vec4 clear = plan.clear;
  glClearColor(clear.r, clear.g, clear.b, 1.f);
  glClear(plan.sky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Opaque meshes.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the view mirrors the left-handed world
  g.DrawGroups(g.opaque, 0, stats.drawCalls, true);
  glDisable(GL_CULL_FACE);

  // Sky last, at the far plane, so it is shaded only where no mesh is.
  if (plan.sky) {
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glm::mat4 inverse = glm::inverse(plan.viewProjection);
    glUseProgram(g.sky);
    glUniformMatrix4fv(glGetUniformLocation(g.sky, "uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(glGetUniformLocation(g.sky, "uCameraPosition"), 1, glm::value_ptr(plan.view.cameraPosition));
    glUniform2i(glGetUniformLocation(g.sky, "uGrid"), kSkyGrid.x, kSkyGrid.y);
    glUniform3fv(glGetUniformLocation(g.sky, "uTop"), 1, glm::value_ptr(settings.skyTop));
    glUniform3fv(glGetUniformLocation(g.sky, "uHorizon"), 1, glm::value_ptr(settings.skyHorizon));
    glUniform3fv(glGetUniformLocation(g.sky, "uBottom"), 1, glm::value_ptr(settings.skyBottom));
    glUniform3fv(glGetUniformLocation(g.sky, "uToSun"), 1, glm::value_ptr(plan.toSun));
    glUniform3fv(glGetUniformLocation(g.sky, "uSunColor"), 1, glm::value_ptr(settings.sunColor));
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, kSkyGrid.x * kSkyGrid.y * 6);
    ++stats.drawCalls;
    // The disc: a quad twice its size, for the stretch off the axis; empty where the sun is
    // behind, yet drawn, so its program is compiled with the first sky and not as the view turns.
    glm::vec4 sun = plan.viewProjection * glm::vec4(plan.toSun, 0.f);
    constexpr float kDisc = 0.044f;  // the tangent of its angular radius, 2.5 degrees
    glm::vec4 quad(0.f);
    if (sun.w > 0.f)
      quad = {glm::vec2(sun) / sun.w, 2.f * kDisc * glm::vec2(plan.view.projection[0][0], plan.view.projection[1][1])};
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(g.sun);
    glUniformMatrix4fv(glGetUniformLocation(g.sun, "uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(glGetUniformLocation(g.sun, "uCameraPosition"), 1, glm::value_ptr(plan.view.cameraPosition));
    glUniform4fv(glGetUniformLocation(g.sun, "uQuad"), 1, glm::value_ptr(quad));
    glUniform3fv(glGetUniformLocation(g.sun, "uToSun"), 1, glm::value_ptr(plan.toSun));
    glUniform3fv(glGetUniformLocation(g.sun, "uSunColor"), 1, glm::value_ptr(settings.sunColor));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats.drawCalls;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }

  if (!g.translucent.empty()) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.shadowMap);
    g.DrawGroups(g.translucent, translucentAt, stats.drawCalls, true);  // an instanced call keeps their order
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  // World passes: they test against the scene's depth but leave it as it is.
  glDepthMask(GL_FALSE);
  g.worldPasses.ForEach([&](const WorldPass& p) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    g.BindSceneTarget();
    p.draw(plan.view);
  });
  glDepthMask(GL_TRUE);

  // Up to the window's size; the UI then draws at full resolution. A plain textured quad: the
  // software rasterizer's blit is half again as slow at scaling. Filtered at full size too (the
  // pixel centres meet the texel centres, so nothing blurs): one program variant for every scale.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, g.viewport.x, g.viewport.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(g.upscale);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.sceneColor);
  glBindVertexArray(g.emptyVao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
}

bool RenderSystem::Screenshot(const std::filesystem::path& path) {
  Gpu& g = *gpu_;
  if (!g.frameDrawn) {
    Log::Error("screenshot {}: no frame drawn yet", path.string());
    return false;
  }
  // The back buffer is undefined after a swap, so the frame is drawn again into it (nothing has
  // moved since it was shown) and read before the next frame clears it.
  DrawFrame(true);
  Image image(g.viewport.x, g.viewport.y);
  std::vector<uint8_t> rows(image.rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL rows run bottom to top; images top to bottom.
  size_t stride = static_cast<size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&image.rgba[y * stride], &rows[(image.height - 1 - y) * stride], stride);
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the window has no alpha to keep
  if (!WritePng(image, path)) {
    Log::Error("screenshot {}: could not write", path.string());
    return false;
  }
  return true;
}

}  // namespace sc
