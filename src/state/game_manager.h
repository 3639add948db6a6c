#pragma once
// The long-lived hub of the game in the persistent scene: cash and its label, the rated flag,
// the top-right panel and the hand-over after every scene switch.
#include "platform/core/object.h"

namespace sc {

class GameManager : public Component {
 public:
  static inline Ref<GameManager> Instance;

  GameObject* TopRightPanel = nullptr;
  GameObject* cashButtonText = nullptr;  // the label object showing the cash
  bool TryNewCar = false;
  bool CheckMoreCars = false;

  void Awake() override { Instance = this; }

  int Cash() const;
  void Cash(int value);
  bool GameRated() const;
  void GameRated(bool rated);
};

}  // namespace sc
