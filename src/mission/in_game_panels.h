#pragma once
// The prompts after a level: try a new car, rate the game.
#include "platform/core/object.h"

#include <array>

namespace sc {

class InGamePanels : public Component {
 public:
  static inline Ref<InGamePanels> Instance;
  bool ShowInGamePrompts = true;
  int TryNewCarIndex = 2;
  int RateUsIndex = 7;

  void Awake() override { Instance = this; }
  // True when it created a prompt, which then opens the complete panel when it closes.
  bool ShowInGamePanel();

 private:
  bool Create(const std::string& templateName);
};

// Car 1 is the player's as soon as the prompt appears, whatever the answer.
class TryNewCarPanel : public Component {
 public:
  void Start() override;
  void Update() override;
  void TryCar();
  // "Later": the car stays the player's and the mission's complete panel comes up.
  void Decline();

 private:
  bool backHeld_ = true;  // a back press already held when the prompt opens isn't an answer
};

class RateUsPanel : public Component {
 public:
  std::array<GameObject*, 5> unfilledStars{};
  std::array<GameObject*, 5> filledStars{};
  GameObject* fingerAnimation = nullptr;
  int TotalStars = 4;  // the template's rating: drawn when it opens, submitted if untouched

  void Awake() override;
  void Update() override;
  void FillStars(int total);
  void Rate();
  void RateUs();
  void Cancel();

 private:
  void DrawStars();
  bool backHeld_ = true;
};

}  // namespace sc
