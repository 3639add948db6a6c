/*
 * Turns the UI trees into textured quads and text. For each root canvas it walks the nodes in draw
 * order, converts their rects from canvas units to window pixels, and sends images and texts to
 * Draw2D with the node's clip and alpha applied. Textures for sprites and fonts are made on first
 * use and held in function-local caches that outlive a single frame. The window size has to be set
 * before the walk, since the scale of each canvas comes from it.
 */
#include "platform/ui/canvas_overlay.h"

#include "platform/raster/sprites.h"
#include "platform/render/draw2d.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/theme.h"
#include "platform/ui/walk.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace sc::ui {
namespace {

// Image pixels the panel shadow sprite reaches past the panel on each side.
constexpr float kShadowReachPx = 32.f;

const Texture* SpriteTexture(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    // Drawn on demand rather than kept by sprites::Get: the pixels then live only on the GPU.
    auto texture = Texture::FromMaker([name] { return sprites::Make(name); });
    // A sprite that could not be made is cached as null, so it is tried only once instead of on
    // each frame.
    it = cache.emplace(name, texture->size().x > 0 ? std::move(texture) : nullptr).first;
  }
  return it->second.get();
}

const Texture* FontTexture(const Font& font) {
  static std::map<const Font*, std::shared_ptr<Texture>> cache;
  // The key is the font's address, so a font has to stay at that address while the cache is in
  // use.
  auto& t = cache[&font];
  if (!t) t = Texture::FromCoverage({font.AtlasWidth(), font.AtlasHeight()}, font.AtlasCoverage());  // fonts live for the run
  return t.get();
}

// The largest rect of the picture's aspect inside r, centred.
Rect Fit(Rect r, glm::ivec2 picture) {
  // An empty picture or rect would make the scale useless, so r comes back unchanged. A 50x50
  // picture in a 200x100 rect gets scale min(4, 2) = 2 and becomes 100x100, moved 50 to the right.
  if (picture.x <= 0 || picture.y <= 0 || r.w <= 0 || r.h <= 0) return r;
  float s = std::min(r.w / static_cast<float>(picture.x), r.h / static_cast<float>(picture.y));
  float w = static_cast<float>(picture.x) * s, h = static_cast<float>(picture.y) * s;
  return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}

void DrawImage(const Image& image, Rect px, glm::vec4 color, float canvasScale) {
  const Texture* texture = image.texture.get();
  int inset = 0;
  // A texture set on the image wins over its sprite name, and leaves the inset at 0, so it is
  // stretched and not sliced.
  if (!texture && !image.sprite.empty()) {
    texture = SpriteTexture(image.sprite);
    if (!texture) return;  // unknown sprite, logged by sprites::Make
    inset = sprites::SliceInset(image.sprite);
  }
  // Window pixels per sprite pixel, which keeps borders and shadow in proportion to the canvas.
  float sliceScale = canvasScale / kSpritePixelsPerUnit;
  // Drawn before the image so that it lies underneath; it takes only the image's alpha, not its
  // colour.
  if (const Texture* shadow = image.shadow ? SpriteTexture("panel_shadow") : nullptr) {
    float reach = kShadowReachPx * sliceScale;
    Rect grown{px.x - reach, px.y - reach, px.w + 2 * reach, px.h + 2 * reach};
    float shadowInset = static_cast<float>(sprites::SliceInset("panel_shadow"));
    Draw2D::NineSlice(grown, shadow, glm::vec4(shadowInset), sliceScale, {1.f, 1.f, 1.f, color.a});
  }
  // Fitting needs the picture's size, so an image with no texture fills its whole rect.
  bool fit = image.preserveAspect && texture;
  switch (image.type) {
    case ImageType::Sliced:
      // Without a texture or an inset there are no borders to keep, and the rect is drawn as one
      // quad.
      if (texture && inset > 0) {
        Draw2D::NineSlice(px, texture, glm::vec4(static_cast<float>(inset)), sliceScale, color);
        return;
      }
      Draw2D::Quad(px, texture, {0, 0, 1, 1}, color);
      return;
    case ImageType::Simple:
      Draw2D::Quad(fit ? Fit(px, texture->size()) : px, texture, {0, 0, 1, 1}, color);
      return;
    case ImageType::Filled: {
      Rect r = fit ? Fit(px, texture->size()) : px;
      if (image.fillMethod == FillMethod::Horizontal) Draw2D::HorizontalFill(r, texture, {0, 0, 1, 1}, color, image.fillAmount);
      else Draw2D::RadialFill(r, texture, {0, 0, 1, 1}, color, image.fillAmount);
      return;
    }
  }
}

void DrawText(const Text& text, Rect px, glm::vec4 color, float canvasScale) {
  if (text.text().empty()) return;
  // The font is fetched at its final pixel size instead of being stretched: size 24 at scale 1.5
  // asks for 36 pixels.
  int pixelSize = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * canvasScale));
  const Font* font = FontLibrary::GetOrCreate().Get(text.face, std::max(pixelSize, 1));
  if (!font) return;
  const auto& layout = text.Layout(*font, {px.w, px.h});
  static std::vector<GlyphQuad> placed;
  // Copied because the text keeps its layout relative to its own corner; moving the glyphs in
  // place would shift them again on the next draw. The static buffer reuses its memory between
  // texts.
  placed.assign(layout.begin(), layout.end());
  glm::vec2 origin(std::round(px.x), std::round(px.y));
  for (GlyphQuad& g : placed) {
    g.rect.x += origin.x;
    g.rect.y += origin.y;
  }
  Draw2D::Text(FontTexture(*font), placed, color);
}

// The keyboard focus: a ring just outside the control, over everything of its canvas.
void DrawFocus(const Canvas& canvas, const Selectable& control) {
  const float scale = canvas.scaleFactor();
  // The minimum keeps the ring visible on small windows: at scale 0.5 the width would be 1.5
  // pixels and becomes 2.
  const float gap = 6.f * scale, width = std::max(3.f * scale, 2.f);
  Rect r = canvas.CanvasToWindow(control.GetComponent<RectTransform>()->WorldRect());
  r = {r.x - gap, r.y - gap, r.w + 2 * gap, r.h + 2 * gap};
  const glm::vec4 colour = theme::Rgba(palette::White);
  Draw2D::Quad({r.x, r.y, r.w, width}, nullptr, {0, 0, 1, 1}, colour);
  Draw2D::Quad({r.x, r.y + r.h - width, r.w, width}, nullptr, {0, 0, 1, 1}, colour);
  Draw2D::Quad({r.x, r.y, width, r.h}, nullptr, {0, 0, 1, 1}, colour);
  Draw2D::Quad({r.x + r.w - width, r.y, width, r.h}, nullptr, {0, 0, 1, 1}, colour);
}

}  // namespace

void DrawCanvases(glm::ivec2 viewport) {
  // Must come before the canvases are asked for their scale.
  Canvas::SetWindowSize(viewport);
  EventSystem* events = EventSystem::current();
  Selectable* focus = events && events->focusVisible() ? events->focused() : nullptr;
  for (Canvas* canvas : Canvas::InDrawOrder()) {
    float scale = canvas->scaleFactor();
    bool focusHere = false;
    WalkCanvas(*canvas, [&](const UiNode& n) {
      // Tested ahead of the early returns, so a control with no graphic or a transparent one still
      // gets its ring.
      focusHere |= focus && n.selectable == focus;
      if (!n.graphic) return;
      glm::vec4 color = n.graphic->color * n.graphic->tint();
      color.a *= n.alpha;
      if (color.a <= 0.f) return;
      Rect px = canvas->CanvasToWindow(n.place.rect);
      // Pushed only after the last early return, so each push meets its pop below.
      if (n.clipped) Draw2D::PushClip(canvas->CanvasToWindow(n.clip));
      if (auto* image = dynamic_cast<const Image*>(n.graphic)) DrawImage(*image, px, color, scale);
      else if (auto* text = dynamic_cast<const Text*>(n.graphic)) DrawText(*text, px, color, scale);
      if (n.clipped) Draw2D::PopClip();
    });
    // Waits for the walk to end, which puts the ring over this canvas but under those drawn later.
    if (focusHere) DrawFocus(*canvas, *focus);
  }
}

Registration AddCanvasOverlay(RenderSystem& renderer, int order) {
  // Gives layout code that runs before the first frame the real window size.
  Canvas::SetWindowSize(renderer.window().size());
  return renderer.AddOverlay(order, [](glm::ivec2 viewport) { DrawCanvases(viewport); });
}

}  // namespace sc::ui
