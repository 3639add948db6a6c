#pragma once
// What a canvas draws: Images (flat colour or sprite, simple, 9-sliced or filled) and Texts.
// Each is a component beside a RectTransform and fills its rectangle. A Graphic with
// raycastTarget set catches touches (see EventSystem); Texts don't by default, so a label
// never steals a touch from the button it sits on.
#include "platform/core/object.h"
#include "platform/raster/font.h"
#include "platform/render/draw2d.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace sc {
class Texture;
}

namespace sc::ui {

class Selectable;

class Graphic : public Component {
 public:
  glm::vec4 color{1.f};  // straight RGBA 0..1
  bool raycastTarget = true;

  // What the control this graphic shows multiplies its colour by (white when none).
  glm::vec4 tint() const;

 private:
  friend class Selectable;
  Ref<Selectable> tinter_;  // set by Selectable::SetTargetGraphic
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Radial360 };

// Sprites are baked at this many image pixels per canvas unit (the game draws its own so), which
// is the scale their 9-slice borders keep.
inline constexpr float kSpritePixelsPerUnit = 2.f;

class Image : public Graphic {
 public:
  // One of sprites::Names(), drawn tinted by color; with neither sprite nor texture the image
  // is a flat colour.
  std::string sprite;
  std::shared_ptr<Texture> texture;  // a picture made at run time; drawn instead of sprite
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;  // Horizontal fills from the left, Radial360
  float fillAmount = 1.f;                          // clockwise from twelve o'clock
  bool preserveAspect = false;  // Simple and Filled: fit the picture inside, centred
  bool shadow = false;          // the panels' soft drop shadow underneath
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  FontFace face = FontFace::Sans;
  int fontSize = 22;  // canvas units; baked at the window's scale so it stays sharp
  HAlign hAlign = HAlign::Center;
  VAlign vAlign = VAlign::Middle;
  bool wrap = false;  // break lines at the rectangle's width; otherwise only at '\n'

  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& text() const { return text_; }

  // The glyphs in a box of `box` window pixels, relative to its top-left corner. Kept until
  // the text, the font, the box size, the alignment or wrapping changes.
  const std::vector<GlyphQuad>& Layout(const Font& font, glm::vec2 box) const;
  int layoutCount() const { return layoutCount_; }  // layouts made so far

 private:
  std::string text_;
  struct Cache {
    std::string text;
    const Font* font = nullptr;
    glm::vec2 box{-1.f};
    HAlign hAlign{};
    VAlign vAlign{};
    bool wrap = false;
    std::vector<GlyphQuad> glyphs;
  };
  mutable Cache cache_;
  mutable int layoutCount_ = 0;
};

}  // namespace sc::ui
