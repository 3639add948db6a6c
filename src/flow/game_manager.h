#pragma once
// The long-lived hub of the game in the persistent scene: the cash label, the rated flag, the
// top-right panel and the hand-over after every scene switch.
#include "platform/core/object.h"
#include "platform/core/registration.h"

#include <functional>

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
  // What the run was started with: the engine's, so the next run starts anew.
  struct Run {
    // Development runs (--mission N) go straight into the current level instead of the menu.
    bool startWithMission = false;
    bool startWithEditor = false;  // --edit FILE: straight into the editor
  };
  static Run& run();

  void Awake() override;
  void Start() override;

  bool GameRated() const;
  void GameRated(bool rated);
  static int ActiveSceneIndex();

  // The main menu while it lives: its start after each switch that loads it and the two panels
  // the top-right buttons open there. The newest holds.
  struct MainMenuHooks {
    std::function<void()> InitMainMenu;
    std::function<void()> OpenSettings;
    std::function<void()> OpenPrivacyPolicy;
  };
  static Registration RegisterMainMenu(MainMenuHooks menu);
  // The mission controller while it lives: its level's start after the switch that loads it.
  static Registration RegisterMission(std::function<void()> startLevel);
  // The car store of the loaded scenes (the menu's or a mission's) while it lives.
  static Registration RegisterStore(std::function<void()> openPanel);
  // A main menu (or a mission) is loaded: its registration lives.
  static bool MainMenuLoaded() { return mainMenus_.newest() != nullptr; }
  static bool MissionLoaded() { return missions_.newest() != nullptr; }

  // The main menu's start and its music, else the mission's banner and start, else nothing.
  void AfterLoading();
  void ShowTopRightPanel(bool yes);
  void CashButtonClick();
  void OpenStore();
  void SettingsButtonClick();
  void PrivacyPolicyButtonClick();

 private:
  Registration cashShown_;  // cashButtonText follows every write of the cash
  static inline Registry<MainMenuHooks> mainMenus_;
  static inline Registry<std::function<void()>> missions_;
  static inline Registry<std::function<void()>> stores_;
};

}  // namespace sc
