#pragma once
// The hub between missions: decides, on each arrival in the menu, what the player sees first
// (the ordinary menu, the privacy consent, the garage on the next car to buy, or the car just
// given to try), and owns the back button, its two pictures and the quit confirmation.
#include "platform/core/object.h"
#include "platform/core/registration.h"

namespace sc {

class MainMenu : public Component {
 public:
  static inline Ref<MainMenu> Instance;

  GameObject* Panel = nullptr;
  GameObject* BackButton = nullptr;
  // The back button's two pictures and the quit confirmation, which the back stack shows.
  Ref<GameObject> QuitImage;
  Ref<GameObject> BackImage;
  Ref<GameObject> QuitPanel;
  GameObject* CrossButton = nullptr;  // closes the try-new-car offer; starts hidden
  GameObject* quitbtn = nullptr;      // holds the back button
  GameObject* TryNewCarPanel = nullptr;
  GameObject* particles = nullptr;
  GameObject* ParticlesAudio = nullptr;

  void Awake() override;
  void InitMainMenu();
  void PlayLevel();
  void CreateLevel();  // the editor, on a new level
  void TryNewCar();
  void GoBack();
  void QuitTheGame();
  // The cross on the try-new-car offer: the offer goes and the ordinary menu comes up.
  void CloseTryNewCarPanel();

 private:
  Routine ShowCrossButton();
  void OrdinaryEntry();
  void InitAllPanels();

  Registration hooks_;       // the game manager hands over to this menu while it lives
  Registration backButton_;  // the back stack shows its pictures and the quit confirmation
};

}  // namespace sc
