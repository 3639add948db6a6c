#include "platform/render/render_system.h"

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
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace sc {
namespace {

RenderSystem* currentRenderer = nullptr;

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
  Instance instance;
};

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  unsigned version = ~0u;
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei indexCount = 0;
};

struct Pass {
  int id;
  int order;
  std::function<void(const ViewInfo&)> world;
  std::function<void(glm::ivec2)> overlay;
};

}  // namespace

struct RenderSystem::Gpu {
  GLuint lit = 0, shadow = 0, sky = 0, ui = 0;
  GLuint emptyVao = 0;
  GLuint instances = 0;
  GLsizeiptr instanceCapacity = 0;
  bool frameDrawn = false;
  GLuint shadowFrame = 0, shadowMap = 0;
  int shadowSize = 2048;
  GLuint uiVao = 0, uiVertices = 0;
  glm::ivec2 viewport{0};
  // The world's target below render scale 1: colour and depth at the scaled size, stretched
  // onto the window before the overlays, which stay sharp.
  GLuint worldFbo = 0, worldColour = 0, worldDepth = 0;
  glm::ivec2 worldSize{0};
  float renderScale = 1.f;

  glm::ivec2 WorldSize() const { return glm::max(glm::ivec2(glm::vec2(viewport) * renderScale), glm::ivec2(1)); }
  void BindWorld() {
    glm::ivec2 want = WorldSize();
    if (renderScale >= 1.f) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, viewport.x, viewport.y);
      return;
    }
    if (!worldFbo || worldSize != want) {
      FreeWorld();
      worldSize = want;
      glGenFramebuffers(1, &worldFbo);
      glGenTextures(1, &worldColour);
      glBindTexture(GL_TEXTURE_2D, worldColour);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, want.x, want.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glGenRenderbuffers(1, &worldDepth);
      glBindRenderbuffer(GL_RENDERBUFFER, worldDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, want.x, want.y);
      glBindFramebuffer(GL_FRAMEBUFFER, worldFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, worldColour, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, worldDepth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, worldFbo);
    glViewport(0, 0, want.x, want.y);
  }
  void PresentWorld() {
    if (renderScale >= 1.f || !worldFbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, worldFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, worldSize.x, worldSize.y, 0, 0, viewport.x, viewport.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, viewport.x, viewport.y);
  }
  void FreeWorld() {
    if (!worldFbo) return;
    glDeleteFramebuffers(1, &worldFbo);
    glDeleteTextures(1, &worldColour);
    glDeleteRenderbuffers(1, &worldDepth);
    worldFbo = worldColour = worldDepth = 0;
  }
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::vector<Pass> worldPasses, overlays;
  int nextPassId = 1;
  std::vector<Draw> opaque, casters, translucent;
  std::vector<Instance> staging;
  long frames = 0;

  GpuMesh& Upload(const std::shared_ptr<Mesh>& mesh);
  void DrawGroups(std::vector<Draw>& draws, GLintptr base, int& drawCalls);
  void Draw2DList(const DrawList2D& list);
};

RenderSystem* RenderSystem::current() { return currentRenderer; }

void RenderSystem::SetRenderScale(float scale) { gpu_->renderScale = std::clamp(scale, kMinRenderScale, 1.f); }
float RenderSystem::renderScale() const { return gpu_->renderScale; }

RenderSystem::RenderSystem(glm::ivec2 size) : window_(size), gpu_(std::make_unique<Gpu>()) {
  currentRenderer = this;
  Gpu& g = *gpu_;
  g.lit = Program("lit", shaders::kLitVertex, shaders::kLitFragment);
  g.shadow = Program("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
  g.sky = Program("sky", shaders::kSkyVertex, shaders::kSkyFragment);
  g.ui = Program("2D", shaders::k2DVertex, shaders::k2DFragment);
  glGenVertexArrays(1, &g.emptyVao);
  glGenBuffers(1, &g.instances);

  glGenTextures(1, &g.shadowMap);
  glBindTexture(GL_TEXTURE_2D, g.shadowMap);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, g.shadowSize, g.shadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &g.shadowFrame);
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFrame);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowMap, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);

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

  Draw2D::SetRenderer([this](const DrawList2D& list) { gpu_->Draw2DList(list); });
}

RenderSystem::~RenderSystem() {
  if (currentRenderer == this) currentRenderer = nullptr;
  Draw2D::SetRenderer(nullptr);
  Gpu& g = *gpu_;
  g.FreeWorld();
  for (auto& [mesh, m] : g.meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
  }
  for (GLuint p : {g.lit, g.shadow, g.sky, g.ui}) glDeleteProgram(p);
  glDeleteVertexArrays(1, &g.emptyVao);
  glDeleteVertexArrays(1, &g.uiVao);
  glDeleteBuffers(1, &g.instances);
  glDeleteBuffers(1, &g.uiVertices);
  glDeleteTextures(1, &g.shadowMap);
  glDeleteFramebuffers(1, &g.shadowFrame);
}

int RenderSystem::AddWorldPass(std::function<void(const ViewInfo&)> pass) {
  gpu_->worldPasses.push_back({gpu_->nextPassId, 0, std::move(pass), nullptr});
  return gpu_->nextPassId++;
}

int RenderSystem::AddOverlay(int order, std::function<void(glm::ivec2 viewport)> overlay) {
  auto& list = gpu_->overlays;
  auto at = std::upper_bound(list.begin(), list.end(), order, [](int o, const Pass& p) { return o < p.order; });
  list.insert(at, {gpu_->nextPassId, order, nullptr, std::move(overlay)});
  return gpu_->nextPassId++;
}

void RenderSystem::Remove(int id) {
  std::erase_if(gpu_->worldPasses, [id](const Pass& p) { return p.id == id; });
  std::erase_if(gpu_->overlays, [id](const Pass& p) { return p.id == id; });
}

GpuMesh& RenderSystem::Gpu::Upload(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& m = meshes[mesh.get()];
  // The same address may now hold a different mesh: the old one's entry is stale.
  if (m.vao && m.source.lock() != mesh) m.version = ~0u;
  if (m.vao && m.version == mesh->version()) return m;
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vertices);
    glGenBuffers(1, &m.indices);
  }
  struct Vertex {
    glm::vec3 position, normal;
    glm::vec4 color;
  };
  std::vector<Vertex> data(mesh->positions.size());
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = {mesh->positions[i], i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0),
               i < mesh->colors.size() ? mesh->colors[i] : glm::vec4(1.f)};
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vertex)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  for (GLuint a = 3; a <= 10; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  m.source = mesh;
  m.version = mesh->version();
  m.indexCount = static_cast<GLsizei>(mesh->indices.size());
  return m;
}

// Draws the list (sorted here by mesh) one instanced call per mesh; its instances were put
// in the instance buffer from `base` on, in the same order.
void RenderSystem::Gpu::DrawGroups(std::vector<Draw>& draws, GLintptr base, int& drawCalls) {
  size_t i = 0;
  while (i < draws.size()) {
    size_t end = i;
    while (end < draws.size() && draws[end].mesh == draws[i].mesh) ++end;
    const GpuMesh& m = meshes.at(draws[i].mesh);
    glBindVertexArray(m.vao);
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
  glUseProgram(ui);
  glUniform2f(glGetUniformLocation(ui, "uViewport"), static_cast<float>(viewport.x), static_cast<float>(viewport.y));
  glUniform1i(glGetUniformLocation(ui, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(Vertex2D)), list.vertices.data(),
               GL_STREAM_DRAW);
  GLint textured = glGetUniformLocation(ui, "uTextured");
  for (const Batch2D& b : list.batches) {
    GLuint id = b.texture ? b.texture->id() : 0;
    glUniform1i(textured, id != 0);
    glBindTexture(GL_TEXTURE_2D, id);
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

struct SunView {
  glm::mat4 viewProjection;
  float texelMetres;
};

// An orthographic light volume around the view's first `distance` metres, in texel steps so
// the shadows do not shimmer as the camera moves.
SunView LightViewProjection(const Camera& camera, float aspect, glm::vec3 sunDirection, float distance, int texels) {
  // The smallest sphere around the view's slice from the near plane to `distance`: its centre
  // lies on the view axis where the near and far corners are equally far (or at the far plane).
  float n = camera.nearClipPlane, f = std::max(std::min(distance, camera.farClipPlane), n + 1.f);
  float spread = std::tan(glm::radians(camera.fieldOfView) * 0.5f) * std::sqrt(1.f + aspect * aspect);
  float nearCorner = n * spread, farCorner = f * spread;
  float z = std::clamp((f * f - n * n + farCorner * farCorner - nearCorner * nearCorner) / (2.f * (f - n)), n, f);
  float radius = std::ceil(std::max(std::hypot(f - z, farCorner), std::hypot(z - n, nearCorner)));
  glm::vec3 centre = camera.gameObject()->position() + camera.gameObject()->forward() * z;
  glm::vec3 up = std::abs(sunDirection.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 view = glm::lookAt(glm::vec3(0.f), sunDirection, up);
  float texel = 2.f * radius / static_cast<float>(texels);
  glm::vec3 c = glm::vec3(view * glm::vec4(centre, 1.f));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  // Casters up to this far toward the sun still land in the map.
  constexpr float kReach = 150.f;
  glm::mat4 projection = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -c.z - radius - kReach,
                                    -c.z + radius);
  return {projection * view, texel};
}

}  // namespace

void RenderSystem::Render() {
  gpu_->viewport = window_.size();
  if (gpu_->viewport.x <= 0 || gpu_->viewport.y <= 0) return;  // minimised
  DrawFrame();
  window_.Swap();
  ++presented_;
}

void RenderSystem::DrawFrame() {
  Gpu& g = *gpu_;
  stats_ = {};
  if (++g.frames % 600 == 0) {  // free the buffers of meshes that are gone
    std::erase_if(g.meshes, [](auto& entry) {
      if (!entry.second.source.expired()) return false;
      glDeleteVertexArrays(1, &entry.second.vao);
      glDeleteBuffers(1, &entry.second.vertices);
      glDeleteBuffers(1, &entry.second.indices);
      return true;
    });
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, g.viewport.x, g.viewport.y);
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);

  Camera* camera = Camera::current();
  const RenderSettings& settings = RenderSettings::Current();
  if (!camera) {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    float aspect = static_cast<float>(g.viewport.x) / static_cast<float>(g.viewport.y);
    ViewInfo view{camera->ViewMatrix(), camera->ProjectionMatrix(aspect), camera->gameObject()->position(), g.WorldSize()};
    glm::mat4 viewProjection = view.projection * view.view;
    glm::vec3 toSun = -glm::normalize(settings.sunDirection);
    SunView sunView = LightViewProjection(*camera, aspect, glm::normalize(settings.sunDirection),
                                          settings.shadowDistance, g.shadowSize);
    const glm::mat4& light = sunView.viewProjection;

    // Gather, cull and sort.
    Frustum cameraFrustum(viewProjection), lightFrustum(light);
    g.opaque.clear();
    g.casters.clear();
    g.translucent.clear();
    for (MeshRenderer* r : FindObjectsOfType<MeshRenderer>()) {
      if (!r->enabled() || !r->mesh || r->mesh->indices.empty()) continue;
      glm::mat4 model = r->gameObject()->WorldMatrix();
      Bounds box = r->mesh->bounds().Transformed(model);
      bool seen = cameraFrustum.Intersects(box);
      bool casts = r->castShadows && !r->translucent && lightFrustum.Intersects(box);
      if (!seen) ++stats_.culled;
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
      float distance = glm::distance(box.center(), view.cameraPosition);
      if (seen) (r->translucent ? g.translucent : g.opaque).push_back({r->mesh.get(), distance, in});
      if (casts) g.casters.push_back({r->mesh.get(), distance, in});
    }
    // One call per mesh, its instances near to far so the depth test spares hidden pixels.
    auto byMesh = [](const Draw& a, const Draw& b) { return a.mesh != b.mesh ? a.mesh < b.mesh : a.distance < b.distance; };
    std::sort(g.opaque.begin(), g.opaque.end(), byMesh);
    std::sort(g.casters.begin(), g.casters.end(), byMesh);
    // Far to near, one call each: the nearer blends over the farther.
    std::sort(g.translucent.begin(), g.translucent.end(),
              [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
    stats_.visible = static_cast<int>(g.opaque.size() + g.translucent.size());
    stats_.shadowCasters = static_cast<int>(g.casters.size());

    g.staging.clear();
    for (const Draw& d : g.opaque) g.staging.push_back(d.instance);
    for (const Draw& d : g.casters) g.staging.push_back(d.instance);
    for (const Draw& d : g.translucent) g.staging.push_back(d.instance);
    GLsizeiptr bytes = static_cast<GLsizeiptr>(g.staging.size() * sizeof(Instance));
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    if (bytes > g.instanceCapacity) g.instanceCapacity = std::max<GLsizeiptr>(bytes * 2, 64 * 1024);
    glBufferData(GL_ARRAY_BUFFER, g.instanceCapacity, nullptr, GL_STREAM_DRAW);  // orphan last frame's
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, g.staging.data());
    GLintptr castersAt = static_cast<GLintptr>(g.opaque.size() * sizeof(Instance));
    GLintptr translucentAt = castersAt + static_cast<GLintptr>(g.casters.size() * sizeof(Instance));

    // The sun's shadow map.
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFrame);
    glViewport(0, 0, g.shadowSize, g.shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // open meshes (planes) cast from either side
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    glUseProgram(g.shadow);
    glUniformMatrix4fv(glGetUniformLocation(g.shadow, "uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(light));
    g.DrawGroups(g.casters, castersAt, stats_.drawCalls);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // The camera's solid colour, under the sky if it has one.
    g.BindWorld();
    glm::vec4 clear = camera->clearColor;
    glClearColor(clear.r, clear.g, clear.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Opaque meshes.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view mirrors the left-handed world
    glUseProgram(g.lit);
    auto uniform = [&](const char* name) { return glGetUniformLocation(g.lit, name); };
    glUniformMatrix4fv(uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(uniform("uLightViewProjection"), 1, GL_FALSE, glm::value_ptr(light));
    glUniform3fv(uniform("uToSun"), 1, glm::value_ptr(toSun));
    glUniform3fv(uniform("uSunColor"), 1, glm::value_ptr(settings.sunColor));
    glUniform3fv(uniform("uAmbient"), 1, glm::value_ptr(settings.ambientColor));
    glUniform3fv(uniform("uFogColor"), 1, glm::value_ptr(settings.fogColor));
    glUniform2f(uniform("uFog"), settings.fogStart, settings.fogEnd);
    glUniform3fv(uniform("uCameraPosition"), 1, glm::value_ptr(view.cameraPosition));
    glUniform2f(uniform("uShadow"), sunView.texelMetres, settings.shadowDistance);
    glUniform1f(uniform("uShadowTexel"), 1.f / static_cast<float>(g.shadowSize));
    glUniform1i(uniform("uShadowMap"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.shadowMap);
    g.DrawGroups(g.opaque, 0, stats_.drawCalls);
    glDisable(GL_CULL_FACE);

    // Sky last, at the far plane, so it is shaded only where no mesh is.
    if (camera->clearFlags == CameraClear::Sky) {
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
      glUseProgram(g.sky);
      glUniformMatrix4fv(glGetUniformLocation(g.sky, "uInverseViewProjection"), 1, GL_FALSE,
                         glm::value_ptr(glm::inverse(viewProjection)));
      glUniform3fv(glGetUniformLocation(g.sky, "uCameraPosition"), 1, glm::value_ptr(view.cameraPosition));
      glUniform3fv(glGetUniformLocation(g.sky, "uTop"), 1, glm::value_ptr(settings.skyTop));
      glUniform3fv(glGetUniformLocation(g.sky, "uHorizon"), 1, glm::value_ptr(settings.skyHorizon));
      glUniform3fv(glGetUniformLocation(g.sky, "uBottom"), 1, glm::value_ptr(settings.skyBottom));
      glUniform3fv(glGetUniformLocation(g.sky, "uToSun"), 1, glm::value_ptr(toSun));
      glUniform3fv(glGetUniformLocation(g.sky, "uSunColor"), 1, glm::value_ptr(settings.sunColor));
      glBindVertexArray(g.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      glDepthMask(GL_TRUE);
      glDepthFunc(GL_LESS);
    }

    if (!g.translucent.empty()) {
      glDepthMask(GL_FALSE);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glEnable(GL_CULL_FACE);
      glUseProgram(g.lit);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, g.shadowMap);
      g.DrawGroups(g.translucent, translucentAt, stats_.drawCalls);  // an instanced call keeps their order
      glDisable(GL_CULL_FACE);
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }

    // World passes: they test against the scene's depth but leave it as it is.
    glDepthMask(GL_FALSE);
    for (const Pass& p : g.worldPasses) {
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      g.BindWorld();
      p.world(view);
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    g.PresentWorld();
  }

  for (const Pass& p : g.overlays) {
    p.overlay(g.viewport);
    Draw2D::Flush();
  }

  g.frameDrawn = true;
}

bool RenderSystem::Screenshot(const std::filesystem::path& path) {
  Gpu& g = *gpu_;
  if (!g.frameDrawn) {
    Log::Error("screenshot {}: no frame drawn yet", path.string());
    return false;
  }
  // The back buffer is undefined after a swap, so the frame is drawn again into it (nothing has
  // moved since it was shown) and read before the next frame clears it.
  DrawFrame();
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
