#pragma once
// Canvas: the root of a UI tree, laid out at the 1280×720 reference resolution and scaled to
// the window. CanvasGroup: alpha and interaction settings for everything below it.
//
// Scaling follows the common engines' "scale with screen size": the scale is a geometric blend
// of width/1280 and height/720 by matchWidthOrHeight (0 width, 1 height), so at 0.5 a phone
// (2400×1080) and a 4:3 desktop both keep the reference layout's proportions and the canvas
// grows on whichever side the window is wider or taller. Anchored objects follow the edges.
//
// Canvases draw by sortOrder (higher on top), equal orders in creation order. Only a root
// canvas (none above it) draws; a Canvas inside another is ignored. Headless runs have no
// window: the canvas uses a virtual 1280×720 one unless SetWindowSize says otherwise.
#include "platform/core/object.h"
#include "platform/raster/shapes.h"

#include <glm/glm.hpp>

#include <vector>

namespace sc::ui {

class Canvas : public Component {
 public:
  int sortOrder = 0;
  glm::vec2 referenceResolution{1280.f, 720.f};
  float matchWidthOrHeight = 0.5f;

  float scaleFactor() const;  // window pixels per canvas unit
  glm::vec2 size() const;     // the window in canvas units

  // Window pixels have their origin top-left, y down; canvas units bottom-left, y up.
  glm::vec2 WindowToCanvas(glm::vec2 pixels) const;
  glm::vec2 CanvasToWindow(glm::vec2 units) const;
  Rect CanvasToWindow(Rect units) const;  // x, y = top-left corner in pixels

  // The window's pixels, the current engine's: 1280x720 until the renderer or a test sets them.
  static glm::ivec2 windowSize();
  static void SetWindowSize(glm::ivec2 pixels);

  // Active, enabled root canvases, the one drawn first first.
  static std::vector<Canvas*> InDrawOrder();

  Canvas();
  void OnEnable() override;
  void OnDisable() override;

 private:
  long creation_;  // breaks sortOrder ties
};

class CanvasGroup : public Component {
 public:
  float alpha = 1.f;           // multiplies every graphic below
  bool interactable = true;    // false: controls below act as not interactable
  bool blocksRaycasts = true;  // false: touches pass through everything below
};

// False when a CanvasGroup on the object or above it turns interaction off.
bool GroupsAllowInteraction(const GameObject& object);

}  // namespace sc::ui
