#pragma once
// The long-lived hub of the game in the persistent scene: the cash label, the rated flag, the
// top-right panel and the hand-over after every scene switch.
#include "platform/core/object.h"
#include "platform/core/registration.h"

namespace sc {

namespace ui {
class Text;
}

class GameManager : public Component {
 public:
  static inline Ref<GameManager> Instance;

  GameObject* TopRightPanel = nullptr;
  ui::Text* cashButtonText = nullptr;
  bool TryNewCar = false;
  bool CheckMoreCars = false;
  // The next mission replays the current level's best run instead of driving it.
  bool ReplayBest = false;
  // Development runs (--mission N) go straight into the current level instead of the menu.
  static inline bool startWithMission = false;

  void Awake() override;
  void Start() override;

  bool GameRated() const;
  void GameRated(bool rated);
  static int ActiveSceneIndex();

  void AfterLoading();
  void ShowTopRightPanel(bool yes);
  void CashButtonClick();
  void OpenStore();
  void SettingsButtonClick();
  void PrivacyPolicyButtonClick();

 private:
  Registration cashShown_;  // cashButtonText follows every write of the cash
};

}  // namespace sc
