#include "scenes/gameplay_scene.h"

#include "audio/sound_manager.h"
#include "mission/gameplay.h"
#include "mission/level_props.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/presets.h"
#include "mission/mission_autopilot.h"
#include "platform/anim/animator.h"
#include "platform/camera/player_camera.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/components.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/touch_controls.h"

namespace sc {
namespace {

using ui::ButtonKind;
using ui::TextStyle;

using ui::Place;
using ui::RectOf;


// A full-screen panel the animator opens and closes: dim backdrop, a centred window, hidden.
GameObject* ModalPanel(GameObject* canvas, const std::string& name, const std::string& title, glm::vec2 size) {
  GameObject* panel = ui::MakeRect(canvas, name);
  RectOf(panel)->Stretch();
  panel->AddComponent<ui::CanvasGroup>();
  ui::MakeBackdrop(panel, "Backdrop");
  GameObject* window = ui::MakePanel(panel, "Window");
  Place(window, {0.5f, 0.5f}, size);
  ui::Text* heading = ui::MakeText(window, "Title", title, TextStyle::Title);
  Place(heading->gameObject(), {0.5f, 1.f}, {size.x - 64, 60}, {0, -28});
  panel->SetActive(false);
  return panel;
}

ui::Button* ButtonAt(GameObject* parent, const std::string& name, const std::string& label, ButtonKind kind,
                     glm::vec2 anchor, glm::vec2 pos, std::function<void()> action, float width = 240) {
  ui::Button* b = ui::MakeButton(parent, name, label, kind);
  Place(b->gameObject(), anchor, {width, 64}, pos);
  b->onClick.AddListener(std::move(action));
  return b;
}

ui::Text* TextAt(GameObject* parent, const std::string& name, const std::string& text, TextStyle style,
                 glm::vec2 anchor, glm::vec2 size, glm::vec2 pos) {
  ui::Text* t = ui::MakeText(parent, name, text, style);
  Place(t->gameObject(), anchor, size, pos);
  return t;
}

// Esc (a gamepad's Start) works the pause button while driving and the resume button while paused.
// The press is the edge between two Updates: Input::PressedThisFrame misses presses made between
// frames, as scripted ones are.
class PauseKey : public Component {
 public:
  Gameplay* gameplay = nullptr;

  void Update() override {
    bool held = Input::Held(inputs::Pause);
    bool pressed = held && !wasHeld_;
    wasHeld_ = held;
    if (!pressed) return;
    if (Time::timeScale() == 0.f) gameplay->Resume();  // only Pause stops game time in a mission
    else if (gameplay->MainPanel->activeInHierarchy()) gameplay->Pause();
  }

 private:
  bool wasHeld_ = false;
};

}  // namespace

void BuildGameplayScene(SceneBuild& b) {
  b.Step([] {
    // The camera that films the mission; the vehicle package's player camera drives it.
    GameObject* cam = GameObject::Create("MainCamera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->fieldOfView = 62.f;
    cam->AddComponent<PlayerCamera>();
  });

  b.Step([] {
    GameObject* root = GameObject::Create("Gameplay");
    auto* g = root->AddComponent<Gameplay>();
    if (MissionAutopilot::enabled) root->AddComponent<MissionAutopilot>();
    ui::Canvas* canvasC = ui::MakeCanvas("GameplayCanvas", 10);
    GameObject* canvas = canvasC->gameObject();
    Gameplay* gp = g;

    // Boost screen effect, under everything else.
    GameObject* nos = ui::MakeRect(canvas, "NosEffectVolume");
    RectOf(nos)->Stretch();
    auto* lines = nos->AddComponent<ui::Image>();
    lines->sprite = "speed_lines";
    lines->color = {1.f, 1.f, 1.f, 0.55f};
    lines->raycastTarget = false;
    GameObject* vignette = ui::MakeRect(nos, "Vignette");
    RectOf(vignette)->Stretch();
    auto* vig = vignette->AddComponent<ui::Image>();
    vig->sprite = "vignette";
    vig->color = {1.f, 0.54f, 0.f, 0.6f};
    vig->raycastTarget = false;
    nos->SetActive(false);
    root->AddComponent<GlobalVolumeManager>()->NosEffectVolume = nos;

    // Driving panel.
    GameObject* main = ui::MakeRect(canvas, "MainPanel");
    RectOf(main)->Stretch();
    gp->MainPanel = main;
    GameObject* timeBox = ui::MakePanel(main, "TimeBox");
    Place(timeBox, {0.5f, 1.f}, {220, 76}, {0, -16});
    gp->levelTimerText = TextAt(timeBox, "levelTimerText", "0:00", TextStyle::Number, {0.5f, 0.5f}, {200, 60}, {0, 0});
    gp->levelNumberText = TextAt(main, "levelNumberText", "LEVEL 1", TextStyle::Heading, {0.f, 1.f}, {300, 50}, {32, -28});
    gp->levelNumberText->hAlign = ui::HAlign::Left;
    ui::Button* pause = ui::MakeIconButton(main, "PauseButton", "pause");
    Place(pause->gameObject(), {1.f, 1.f}, {72, 72}, {-24, -18});
    pause->onClick.AddListener([gp] { gp->Pause(); });
    root->AddComponent<PauseKey>()->gameplay = gp;
    // The touch controls live on the driving panel, so they go whenever it is hidden. They draw
    // on a canvas under this one, so that the pause panel's backdrop, the other panels and the
    // fade cover them as they cover the rest of the driving panel.
    main->AddComponent<TouchControls>()->canvas = ui::MakeCanvas("TouchControlsCanvas", 9);

    // Pause panel.
    GameObject* pausePanel = ModalPanel(canvas, "PausePanel", "PAUSED", {520, 420});
    GameObject* pw = pausePanel->Find("Window");
    ButtonAt(pw, "ResumeButton", "Resume", ButtonKind::Primary, {0.5f, 0.5f}, {0, 40}, [gp] { gp->Resume(); }, 300);
    ButtonAt(pw, "RestartButton", "Restart", ButtonKind::Secondary, {0.5f, 0.5f}, {0, -40}, [gp] { gp->Restart(); }, 300);
    ButtonAt(pw, "MenuButton", "Main Menu", ButtonKind::Secondary, {0.5f, 0.5f}, {0, -120}, [gp] { gp->MainMenu(); }, 300);

    // Mission complete panel.
    GameObject* complete = ModalPanel(canvas, "MissionCompletePanel", "LEVEL COMPLETE", {760, 560});
    GameObject* cw = complete->Find("Window");
    for (int i = 0; i < 3; ++i) {
      glm::vec2 pos{(i - 1) * 104.f, i == 1 ? -90.f : -102.f};
      ui::Image* slot = ui::MakeImage(cw, "StarSlot" + std::to_string(i), "star_empty", ui::theme::TextSecondary);
      Place(slot->gameObject(), {0.5f, 1.f}, {84, 84}, pos);
      ui::Image* star = ui::MakeImage(cw, "Star" + std::to_string(i), "star");
      Place(star->gameObject(), {0.5f, 1.f}, {84, 84}, pos);
      star->gameObject()->SetActive(false);
      gp->StarParticles[i] = star->gameObject();
    }
    GameObject* cash = ui::MakeRect(cw, "CompletePanelCash");
    Place(cash, {0.5f, 0.5f}, {520, 150}, {0, 10});
    TextAt(cash, "RewardLabel", "Reward", TextStyle::Body, {0.f, 1.f}, {200, 40}, {0, 0})->hAlign = ui::HAlign::Left;
    gp->MissionRewardText = TextAt(cash, "MissionRewardText", "0", TextStyle::Number, {1.f, 1.f}, {240, 40}, {0, 0});
    gp->MissionRewardText->hAlign = ui::HAlign::Right;
    gp->MissionRewardText->color = ui::theme::Reward;
    TextAt(cash, "TimeLabel", "Time", TextStyle::Body, {0.f, 0.5f}, {200, 40}, {0, 0})->hAlign = ui::HAlign::Left;
    gp->MissionRewardTimeText = TextAt(cash, "MissionRewardTimeText", "0:00", TextStyle::Number, {1.f, 0.5f}, {240, 40}, {0, 0});
    gp->MissionRewardTimeText->hAlign = ui::HAlign::Right;
    TextAt(cash, "TotalLabel", "Total", TextStyle::Heading, {0.f, 0.f}, {200, 44}, {0, 0})->hAlign = ui::HAlign::Left;
    gp->MissionRewardTotalReward = TextAt(cash, "MissionRewardTotalReward", "0", TextStyle::Number, {1.f, 0.f}, {240, 44}, {0, 0});
    gp->MissionRewardTotalReward->hAlign = ui::HAlign::Right;
    gp->MissionRewardTotalReward->color = ui::theme::Reward;
    gp->singleCoinsText = cash->Find("MissionRewardTotalReward");
    gp->DoubleCoinsText = TextAt(cw, "DoubleCoinsText", "+5,000", TextStyle::Title, {0.5f, 0.5f}, {400, 60}, {0, 30})->gameObject();
    gp->DoubleCoinsText->GetComponent<ui::Text>()->color = ui::theme::Reward;
    gp->DoubleCoinsText->SetActive(false);
    gp->DoubleCoinsText2 = TextAt(cw, "DoubleCoinsText2", "Reward video bonus", TextStyle::Body, {0.5f, 0.5f}, {400, 40}, {0, -20})->gameObject();
    gp->DoubleCoinsText2->SetActive(false);
    gp->CompletePanelCash = cash;

    GameObject* triple = ui::MakeRect(cw, "TrippleRewardBackground");
    Place(triple, {0.5f, 0.f}, {680, 80}, {0, 118});
    triple->SetActive(false);
    gp->TrippleRewardBackground = triple;
    ui::Button* tripleButton = ButtonAt(triple, "TrippleRewardButton", "", ButtonKind::Primary, {0.5f, 0.5f}, {0, 0},
                                        [gp] { gp->PlayTrippleRewardAd(); }, 420);
    tripleButton->gameObject()->Find("Label")->SetActive(false);
    ui::Image* video = ui::MakeImage(tripleButton->gameObject(), "Icon", "video");
    Place(video->gameObject(), {0.f, 0.5f}, {40, 40}, {28, 0});
    gp->TrippleRewardAdButtonText = TextAt(tripleButton->gameObject(), "TrippleRewardAdButtonText", "", TextStyle::Button,
                                           {0.5f, 0.5f}, {300, 50}, {20, 0});
    gp->TrippleRewardButton = tripleButton->gameObject();
    gp->TrippledRewardText = TextAt(triple, "TrippledRewardText", "", TextStyle::Title, {0.5f, 0.5f}, {400, 60}, {0, 0});
    gp->TrippledRewardText->color = ui::theme::Reward;
    gp->TrippledRewardText->gameObject()->SetActive(false);

    gp->NextMissionButton = ButtonAt(cw, "NextButton", "Next", ButtonKind::Primary, {0.5f, 0.f}, {220, 32},
                                     [gp] { gp->NextMission(); }, 200)->gameObject();
    ButtonAt(cw, "RestartButton", "Restart", ButtonKind::Secondary, {0.5f, 0.f}, {0, 32}, [gp] { gp->Restart(); }, 200);
    ButtonAt(cw, "MenuButton", "Menu", ButtonKind::Secondary, {0.5f, 0.f}, {-220, 32}, [gp] { gp->MainMenu(); }, 200);

    // Mission failed panel.
    GameObject* failed = ModalPanel(canvas, "MissionFailedPanel", "MISSION FAILED", {720, 460});
    GameObject* fw = failed->Find("Window");
    fw->Find("Title")->GetComponent<ui::Text>()->color = ui::theme::Danger;
    gp->MissionFailReasonText = TextAt(fw, "MissionFailReasonText", "", TextStyle::Heading, {0.5f, 1.f}, {600, 50}, {0, -100});
    ButtonAt(fw, "RespawnButton", "Continue (video)", ButtonKind::Primary, {0.5f, 0.5f}, {-160, -10},
             [gp] { gp->PlayRespawnerAd(); }, 300);
    ButtonAt(fw, "SkipLevelButton", "Skip level (video)", ButtonKind::Primary, {0.5f, 0.5f}, {160, -10},
             [gp] { gp->PlaySkipLevelAd(); }, 300);
    ButtonAt(fw, "RestartButton", "Restart", ButtonKind::Secondary, {0.5f, 0.f}, {-130, 40}, [gp] { gp->Restart(); }, 220);
    ButtonAt(fw, "MenuButton", "Menu", ButtonKind::Secondary, {0.5f, 0.f}, {130, 40}, [gp] { gp->MainMenu(); }, 220);

    // Respawn offer.
    GameObject* offer = ModalPanel(canvas, "RespawnAdPanel", "CONTINUE?", {560, 480});
    GameObject* ow = offer->Find("Window");
    ui::Image* ring = ui::MakeImage(ow, "RespawnFillImage", "ring", ui::theme::Primary);
    Place(ring->gameObject(), {0.5f, 0.5f}, {160, 160}, {0, 30});
    ring->type = ui::ImageType::Filled;
    ring->fillMethod = ui::FillMethod::Radial360;
    gp->RespawnFillImage = ring;
    gp->RespawnTimerNew = TextAt(ow, "RespawnTimerNew", "10", TextStyle::Title, {0.5f, 0.5f}, {140, 80}, {0, 30});
    ButtonAt(ow, "WatchAdButton", "Watch video", ButtonKind::Primary, {0.5f, 0.f}, {-125, 40}, [gp] { gp->PlayRespawnerAd(); }, 230);
    ButtonAt(ow, "DeclineButton", "No thanks", ButtonKind::Secondary, {0.5f, 0.f}, {125, 40},
             [gp] { gp->OnRespawnAdCancelled(); }, 230);

    // One more chance notice.
    GameObject* chance = ui::MakeRect(canvas, "OneMoreChancePanel");
    RectOf(chance)->Stretch();
    chance->AddComponent<ui::CanvasGroup>();
    GameObject* cwin = ui::MakePanel(chance, "Window");
    Place(cwin, {0.5f, 0.5f}, {560, 140}, {0, 120});
    TextAt(cwin, "Title", "ONE MORE CHANCE!", TextStyle::Title, {0.5f, 0.5f}, {520, 70}, {0, 0})->color = ui::theme::Reward;
    chance->SetActive(false);

    // Rewards-not-available notice.
    GameObject* noReward = ModalPanel(canvas, "RewardsNotAvailabalePanel", "NO VIDEO", {560, 320});
    GameObject* nw = noReward->Find("Window");
    TextAt(nw, "Message", "No reward video is ready right now. Try again in a moment.", TextStyle::Body, {0.5f, 0.5f},
           {480, 90}, {0, 10})->wrap = true;
    ButtonAt(nw, "CloseButton", "OK", ButtonKind::Primary, {0.5f, 0.f}, {0, 36}, [noReward] { noReward->SetActive(false); });
    noReward->GetComponent<ui::CanvasGroup>()->alpha = 1.f;
    gp->RewardsNotAvailabalePanel = noReward;

    // Check-more-cars offer.
    GameObject* more = ModalPanel(canvas, "CheckMoreCarsPanels", "NEW CARS!", {600, 360});
    GameObject* mw = more->Find("Window");
    TextAt(mw, "Message", "Check out the cars in the garage?", TextStyle::Body, {0.5f, 0.5f}, {520, 60}, {0, 20});
    ButtonAt(mw, "AcceptButton", "Show me", ButtonKind::Primary, {0.5f, 0.f}, {-130, 40}, [gp] { gp->CheckMoreCars(); }, 230);
    ButtonAt(mw, "DeclineButton", "Later", ButtonKind::Secondary, {0.5f, 0.f}, {130, 40}, [gp, more] {
      more->SetActive(false);
      gp->ShowMissionCompletePanel();
    }, 230);
    more->GetComponent<ui::CanvasGroup>()->alpha = 1.f;
    gp->CheckMoreCarsPanels = more;
    gp->CheckMoreCarsLevel = 2;

    // Fade overlay, over every panel.
    GameObject* fade = ui::MakeRect(canvas, "FadeEffect");
    RectOf(fade)->Stretch();
    auto* black = fade->AddComponent<ui::Image>();
    black->color = {0.f, 0.f, 0.f, 1.f};
    black->raycastTarget = false;
    fade->AddComponent<ui::CanvasGroup>()->alpha = 0.f;
    fade->SetActive(false);

    // Countdown picture, over the fade that marks each of its ticks.
    ui::Image* countdown = ui::MakeImage(canvas, "levelStartCountdownImage", "countdown_3");
    Place(countdown->gameObject(), {0.5f, 0.5f}, {256, 256}, {0, 40});
    countdown->preserveAspect = true;
    countdown->raycastTarget = false;
    gp->levelStartCountdownImage = countdown;

    canvas->AddComponent<GameplayAnimationEvents>();
    gp->animator = canvas->AddComponent<Animator>(AnimatorController::Load("gameplay_panels"));

    // The fire a wreck burns with.
    GameObject* effects = GameObject::Create("GameplayParticleSystems");
    auto* systems = effects->AddComponent<GameplayParticleSystems>();
    GameObject* fire = GameObject::Create("Fire", effects);
    auto* flames = fire->AddComponent<ParticleSystem>();
    particles::Fire(*flames);
    flames->playOnAwake = false;
    flames->simulationSpace = SimulationSpace::World;
    systems->Fire = flames;
  });
}

}  // namespace sc
