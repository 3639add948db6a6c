#pragma once
// GLSL 3.30 sources of the renderer's programs (internal to render_system.cpp).
namespace sc::shaders {

// Per-instance attributes shared by the lit and shadow programs: the model matrix at 3..6,
// the normal matrix's columns at 7..9 (w: pattern, unlit, kerb along x), the colour at 10.
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iNormal0;
layout(location = 8) in vec4 iNormal1;
layout(location = 9) in vec4 iNormal2;
layout(location = 10) in vec4 iColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec3 uToSun;
uniform vec2 uShadow;  // texel size in world metres, shadow distance
uniform mat4 uNearViewProjection;
uniform float uNearTexel;  // in world metres
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLight;  // where the shadow map is read, and the depth compared
out vec3 vNear;   // the same in the near map
out vec3 vObject;
out vec4 vColor;
flat out vec3 vParams;
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal;
  vec3 scale = vec3(length(iModel[0].xyz), length(iModel[1].xyz), length(iModel[2].xyz));
  // Object coordinates in metres, pulled just inside the surface so a face lying exactly on
  // a pattern boundary does not flicker between the two sides.
  vObject = aPosition * scale - aNormal * 0.005;
  vColor = aColor * iColor;
  vParams = vec3(iNormal0.w, iNormal1.w, iNormal2.w);
  // The light's projection is affine, so this interpolates exactly: done here, not per pixel.
  // Normal offset grows as the surface turns from the sun: no acne at grazing angles and none
  // of the detachment a large depth bias would give.
  vec3 n = normalize(vNormal);
  float facing = max(dot(n, uToSun), 0.0);
  float offset = 0.6 + 1.4 * (1.0 - facing);
  vec4 light = uLightViewProjection * vec4(world.xyz + n * uShadow.x * offset, 1.0);
  vLight = light.xyz / light.w * 0.5 + 0.5;
  vec4 near = uNearViewProjection * vec4(world.xyz + n * uNearTexel * offset, 1.0);
  vNear = near.xyz / near.w * 0.5 + 0.5;
  gl_Position = uViewProjection * world;
}
)";

// Built once per variant with PATTERN (0 plain, 1 stripes, 2 checker, 3 kerb, 4 grid) and UNLIT
// (0/1) defined ahead of it: a software rasterizer
// runs every side of a branch on a pixel whose choice it cannot know at compile time.
inline constexpr const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLight;
in vec3 vNear;
in vec3 vObject;
in vec4 vColor;
flat in vec3 vParams;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;            // start, end
uniform vec3 uCameraPosition;
uniform sampler2DShadow uShadowMap;
uniform sampler2DShadow uNearMap;
uniform vec2 uShadow;         // texel size in world metres, shadow distance
out vec4 fragColor;

// 0..1 coverage of the band pattern with antialiased edges.
float Bands(float x, float width) {
  float f = fract(x / width);
  float w = max(fwidth(x / width), 1e-4);
  return clamp((abs(f - 0.5) - 0.25) / w + 0.5, 0.0, 1.0);
}

vec3 Surface(vec3 base, vec3 n) {
  vec3 o = vObject;
#if PATTERN == 1  // stripes: diagonal across whichever face we are on
  float along = abs(n.y) > 0.7 ? o.x + o.z : (abs(n.x) > 0.7 ? o.z + o.y : o.x + o.y);
  return mix(base, vec3(0.06), Bands(along, 0.8));
#elif PATTERN == 2  // checker
  float a = Bands(o.x, 1.0), b = Bands(o.y, 1.0), c = Bands(o.z, 1.0);
  float cell = abs(abs(a - b) - c);
  return mix(vec3(0.96), vec3(0.05), cell);
#elif PATTERN == 3  // kerb
  float along = vParams.z > 0.5 ? o.x : o.z;
  return mix(vec3(1.0, 0.5, 0.05), vec3(0.97), Bands(along, 1.0));
#elif PATTERN == 4  // grid: asphalt with faint lines every 4 m
  vec2 p = o.xz / 4.0;
  vec2 w = max(fwidth(p), 1e-4);
  vec2 d = abs(fract(p + 0.5) - 0.5) / w;
  float line = 1.0 - clamp(min(d.x, d.y) - 0.5, 0.0, 1.0);
  line *= clamp(1.0 - max(w.x, w.y) * 8.0, 0.0, 1.0);  // fade where lines would alias
  return base * (1.0 + 0.18 * line);
#else
  return base;
#endif
}

float Shadow(float distance) {
  // One filtered compare: the near map's texels are fine enough for a smooth edge, and
  // further off a texel of the sun's map is only a few pixels.
  float fade = smoothstep(0.85, 1.0, distance / uShadow.y);
  vec3 uvz = vLight;
  uvz.z -= 0.0004;
  // Outside the map (or beyond its far side) is lit.
  bool outside = any(lessThan(uvz.xy, vec2(0.0))) || any(greaterThan(uvz.xy, vec2(1.0))) || uvz.z > 1.0;
  float lit = outside ? 1.0 : mix(texture(uShadowMap, uvz), 1.0, fade);
  // Inside the near map's square, its finer texels decide.
  vec3 near = vNear;
  near.z -= 0.0004;
  bool inside = all(greaterThan(near.xy, vec2(0.0))) && all(lessThan(near.xy, vec2(1.0))) && near.z <= 1.0;
  return inside ? texture(uNearMap, near) : lit;
}

void main() {
  vec3 n = normalize(vNormal);
  vec3 color = Surface(vColor.rgb, n);
  float distance = length(vWorld - uCameraPosition);
#if !UNLIT
  float facing = dot(n, uToSun);
  float sun = max(facing, 0.0);
  float shadow = sun > 0.0 ? Shadow(distance) : 0.0;
  vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
  vec3 view = (uCameraPosition - vWorld) / max(distance, 1e-4);
  // x^40 as products: the driver's pow is an exp2 and a log2 on every pixel.
  float h = max(dot(n, normalize(uToSun + view)), 0.0);
  float h2 = h * h, h4 = h2 * h2, h8 = h4 * h4, h32 = h8 * h8 * h8 * h8;
  float specular = h32 * h8 * 0.22 * shadow;
  color = color * (ambient + uSunColor * sun * shadow) + uSunColor * specular;
#endif
  float fog = clamp((distance - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
  fragColor = vec4(mix(color, uFogColor, fog * (2.0 - fog)), vColor.a);
}
)";

inline constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 iModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * iModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky: a grid over the screen on the far plane (drawn after the meshes, only where none
// is), its gradient and the sun's glow worked out at the grid's corners and blended across:
// nothing per pixel but the blend, where a per-pixel gradient cost a tenth of a frame. The
// view ray's end on the far plane is affine across the screen, so corners interpolate it well.
inline constexpr const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform ivec2 uGrid;  // columns, rows
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec3 vColor;
void main() {
  int quad = gl_VertexID / 6, corner = gl_VertexID % 6;
  // Two triangles a quad: corners 0 1 2 and 2 1 3 of (0,0) (1,0) (0,1) (1,1).
  int c = corner < 3 ? corner : (corner == 3 ? 2 : (corner == 4 ? 1 : 3));
  vec2 cell = vec2(quad % uGrid.x + (c & 1), quad / uGrid.x + (c >> 1));
  vec2 ndc = cell / vec2(uGrid) * 2.0 - 1.0;
  vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
  float h = dir.y;
  vec3 color = h >= 0.0 ? mix(uHorizon, uTop, sqrt(h)) : mix(uHorizon, uBottom, sqrt(-h));
  float toward = max(dot(dir, uToSun), 0.0);
  float t2 = toward * toward, t4 = t2 * t2, t8 = t4 * t4;
  vColor = color + uSunColor * (t8 * t4 * 0.18);
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun's disc, too small for the grid: a quad around it, added to the sky where no mesh is.
inline constexpr const char* kSunVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uQuad;  // centre and half size, in normalised device coordinates
out vec3 vRay;
void main() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0;
  vec2 ndc = uQuad.xy + corner * uQuad.zw;
  vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
  vRay = far.xyz / far.w - uCameraPosition;
  gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

inline constexpr const char* kSunFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uToSun;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  float toward = dot(normalize(vRay), uToSun);
  fragColor = vec4(uSunColor * smoothstep(0.9993, 0.9997, toward) * 0.9, 0.0);
}
)";

inline constexpr const char* k2DVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uViewport * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

// Two programs, not a branch: a software rasterizer would fetch for flat batches too, and
// full-screen backdrops are common.
inline constexpr const char* k2DTexturedFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

inline constexpr const char* k2DFlatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The 3D part, drawn at the render scale, brought up to the window: one quad.
inline constexpr const char* kUpscaleVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  vUv = corner;
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUpscaleFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

}  // namespace sc::shaders
