#pragma once
// The sample scene's behaviour, for trying the scenario language.
#include "platform/core/object.h"

namespace sc {

namespace ui {
class Text;
}

// Once a game second: stores the count, logs it and sends an event, then shows Done at 3.
class SampleTicker : public Component {
 public:
  GameObject* Done = nullptr;
  void Start() override { StartRoutine(Tick()); }

 private:
  Routine Tick();
};

// Counts taps on a button into a label.
class TapCounter : public Component {
 public:
  ui::Text* Counter = nullptr;
  void Tap();

 private:
  int taps_ = 0;
};

}  // namespace sc
