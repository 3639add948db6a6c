#pragma once
// A fresh engine with an event system and one 1280×720 canvas, and touches fed like a finger.
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/widgets.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sc::ui {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events = world.engine().AddSystem<EventSystem>();
    canvas = MakeCanvas("Canvas");
    root = canvas->gameObject();
  }

  // One frame with this finger's touch; positions in window pixels, origin top-left.
  void Touch(glm::vec2 at, TouchPhase phase, long finger = 0) {
    Input::SetTouches({{finger, at, glm::vec2(0.f), phase}});
    world.Frames(1);
    Input::SetTouches({});
  }
  void Tap(glm::vec2 at) {
    Touch(at, TouchPhase::Began);
    Touch(at, TouchPhase::Ended);
  }
  // A button of the given size centred on a window pixel (the parent fills the canvas),
  // counting its clicks.
  Button* ButtonAt(GameObject* parent, const char* name, glm::vec2 centrePx, glm::vec2 size, int* clicks) {
    Button* b = MakeButton(parent, name, name);
    b->GetComponent<RectTransform>()->Place({0, 0}, size, {centrePx.x - size.x / 2, 720 - centrePx.y - size.y / 2});
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  testkit::World world;
  EventSystem* events = nullptr;
  Canvas* canvas = nullptr;
  GameObject* root = nullptr;
};

}  // namespace sc::ui
