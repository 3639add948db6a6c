#pragma once
// The one look of every screen: the palette (raster/palette.h) as UI colours, type sizes and
// shapes of the look-and-feel guide. Every screen takes its colours and sizes from here.
#include "platform/raster/font.h"
#include "platform/raster/palette.h"

#include <glm/glm.hpp>

namespace sc::ui {

enum class TextStyle { Title, Heading, Button, Body, Small, Number };
enum class ButtonKind { Primary, Secondary };  // Play, Next, Buy / Back, Restart, Menu

namespace theme {

constexpr glm::vec4 Rgba(Colour c) { return {c.r, c.g, c.b, c.a}; }
constexpr glm::vec4 Rgba(Colour c, float alpha) { return {c.r, c.g, c.b, alpha}; }

inline constexpr glm::vec4 Backdrop = Rgba(palette::Backdrop, 0.92f);
inline constexpr glm::vec4 Primary = Rgba(palette::Primary);
inline constexpr glm::vec4 PrimaryPressed = Rgba(palette::PrimaryPressed);
inline constexpr glm::vec4 PrimaryText = Rgba(palette::White);
inline constexpr glm::vec4 Secondary = Rgba(palette::Secondary);
inline constexpr glm::vec4 SecondaryPressed = Rgba(palette::Panel);
inline constexpr glm::vec4 SecondaryText = Rgba(palette::SecondaryText);
inline constexpr glm::vec4 Disabled = Rgba(palette::Disabled);
inline constexpr glm::vec4 Reward = Rgba(palette::Reward);
inline constexpr glm::vec4 Success = Rgba(palette::Success);
inline constexpr glm::vec4 Danger = Rgba(palette::Danger);
inline constexpr glm::vec4 Text = Rgba(palette::Text);
inline constexpr glm::vec4 TextSecondary = Rgba(palette::TextSecondary);
inline constexpr glm::vec4 White{1.f};

// Type: DejaVu Sans; numbers that count in Sans Mono Bold so digits don't jump.
struct TextLook {
  FontFace face;
  int size;
  glm::vec4 color;
};
constexpr TextLook Look(TextStyle style) {
  switch (style) {
    case TextStyle::Title: return {FontFace::SansBold, 44, Text};
    case TextStyle::Heading: return {FontFace::SansBold, 30, Text};
    case TextStyle::Button: return {FontFace::SansBold, 26, PrimaryText};
    case TextStyle::Body: return {FontFace::Sans, 22, Text};
    case TextStyle::Small: return {FontFace::Sans, 18, TextSecondary};
    case TextStyle::Number: return {FontFace::MonoBold, 30, Text};
  }
  return {FontFace::Sans, 22, Text};
}

// Shapes, in canvas units.
inline constexpr float kTouchTarget = 64.f;  // the smallest a control may be
inline constexpr float kButtonHeight = 64.f;
inline constexpr float kButtonWidth = 280.f;
inline constexpr float kIconButtonSize = 72.f;
inline constexpr float kIconSize = 40.f;     // an icon inside its button
inline constexpr float kToggleBox = 44.f;
inline constexpr float kSliderTrack = 12.f;
inline constexpr float kSliderHandle = 40.f;

}  // namespace theme
}  // namespace sc::ui
