#include "scenes/gameplay_scene.h"

#include "audio/sound_manager.h"
#include "flow/modal.h"
#include "mission/clear_of_rectangle_ad.h"
#include "mission/driving_hud.h"
#include "mission/gameplay.h"
#include "mission/in_game_panels.h"
#include "mission/key_hints.h"
#include "mission/level_props.h"
#include "mission/mission_autopilot.h"
#include "mission/pause_key.h"
#include "mission/restart_key.h"
#include "mission/scale_pop.h"
#include "platform/anim/animator.h"
#include "platform/camera/player_camera.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/presets.h"
#include "platform/render/components.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicle/touch_controls.h"
#include "scenes/canvas_orders.h"
#include "scenes/gameplay_overlays.h"
#include "scenes/ui_kit.h"
#include "state/catalogue.h"

namespace sc {
namespace {

using ui::ButtonKind;
using ui::Place;
using ui::RectOf;
using ui::TextStyle;

// The widest window that stays centred beside the rectangle ad on the reference screen.
constexpr float kCentredWidth = 640;

// A mission panel keeps its window clear of the rectangle ad.
GameObject* MissionPanel(GameObject* canvas, std::string name, const std::string& title, glm::vec2 size) {
  GameObject* panel = ModalPanel(canvas, std::move(name), title, size);
  WindowOf(panel)->AddComponent<ClearOfRectangleAd>();
  return panel;
}

// A full-screen picture that ignores touches.
ui::Image* Overlay(GameObject* g, std::string sprite, glm::vec4 color) {
  RectOf(g)->Stretch();
  auto* image = g->AddComponent<ui::Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  image->raycastTarget = false;
  return image;
}

// Each part of the mission's UI is one builder on the mission canvas; kPanels lists them in
// drawing order, later ones over earlier ones.
using PanelBuilder = void (*)(Gameplay* gp, GameObject* canvas);

// The boost screen effect, under everything else.
void BuildNosEffect(Gameplay* gp, GameObject* canvas) {
  auto* volume = gp->gameObject()->AddComponent<GlobalVolumeManager>();
  GameObject* nos = SC_MAKE(volume, NosEffectVolume, ui::MakeRect, canvas);
  Overlay(nos, "speed_lines", {1.f, 1.f, 1.f, 0.55f});
  Overlay(ui::MakeRect(nos, "Vignette"), "vignette", {1.f, 0.54f, 0.f, 0.6f});
  nos->SetActive(false);
}

void BuildDrivingPanel(Gameplay* gp, GameObject* canvas) {
  GameObject* main = SC_MAKE(gp, MainPanel, ui::MakeRect, canvas);
  RectOf(main)->Stretch();
  GameObject* timeBox = ui::MakePanel(main, "TimeBox");
  Place(timeBox, {0.5f, 1.f}, {220, 92}, {0, -16});
  SC_MAKE(gp, levelTimerText, LabelAt, timeBox, "0:00", TextStyle::Number, {0.5f, 0.5f}, {200, 60}, {0, 0});
  // The level, checkpoints and lives on a panel of their own, top-aligned with the clock, so
  // they read over any sky.
  GameObject* status = ui::MakePanel(main, "StatusBox");
  Place(status, {0.f, 1.f}, {330, 92}, {24, -16});
  SC_MAKE(gp, levelNumberText, LabelAt, status, "LEVEL 1", TextStyle::Heading, {0.f, 1.f}, {290, 40}, {20, -8},
          ui::HAlign::Left);
  auto* hud = main->AddComponent<DrivingHud>();
  hud->levelTimerText = gp->levelTimerText;
  SC_MAKE(hud, checkpointText, LabelAt, status, "", TextStyle::Body, {0.f, 0.f}, {200, 36}, {20, 8}, ui::HAlign::Left);
  SC_MAKE(hud, livesText, LabelAt, status, "", TextStyle::Body, {1.f, 0.f}, {110, 36}, {-20, 8}, ui::HAlign::Right);
  // Above the touch pedals' corner, clear of the car.
  GameObject* speedBox = ui::MakePanel(main, "SpeedBox");
  Place(speedBox, {1.f, 0.f}, {220, 64}, {-24, 250});
  SC_MAKE(hud, speedText, LabelAt, speedBox, "0 km/h", TextStyle::Number, {0.5f, 0.5f}, {200, 50}, {0, 0});
  ui::Button* pause = ui::MakeIconButton(main, "PauseButton", "pause");
  Place(pause, {1.f, 1.f}, {72, 72}, {-24, -26});
  pause->onClick.AddSceneListener(*gp, &Gameplay::Pause);
  // While driving the stick, the D-pad and A drive the car; Esc or Start pause (PauseKey).
  pause->navigable = false;
  gp->gameObject()->AddComponent<PauseKey>()->gameplay = gp;
  // The touch controls live on the driving panel, so they go whenever it is hidden. They draw
  // on a canvas under this one, so that the pause panel's backdrop, the other panels and the
  // fade cover them as they cover the rest of the driving panel.
  main->AddComponent<TouchControls>()->canvas = ui::MakeCanvas("TouchControlsCanvas", kTouchControlsCanvasOrder);
}

// A replay's title, pause and way out, in place of the driving panel.
void BuildReplayPanel(Gameplay* gp, GameObject* canvas) {
  GameObject* replay = SC_MAKE(gp, ReplayPanel, ui::MakeRect, canvas);
  RectOf(replay)->Stretch();
  GameObject* titleBox = ui::MakePanel(replay, "TitleBox");
  Place(titleBox, {0.5f, 1.f}, {260, 76}, {0, -16});
  LabelAt(titleBox, "Title", "REPLAY", TextStyle::Heading, {0.5f, 0.5f}, {240, 60}, {0, 0});
  ui::Button* pause = ui::MakeIconButton(replay, "PauseButton", "pause");
  Place(pause, {1.f, 1.f}, {72, 72}, {-24, -18});
  pause->onClick.AddSceneListener(*gp, &Gameplay::Pause);
  ButtonAt(replay, "LeaveButton", "Leave", ButtonKind::Secondary, {0.f, 1.f}, {24, -22}, 200)
      ->onClick.AddSceneListener(*gp, &Gameplay::MainMenu);
  replay->SetActive(false);
}

// The keys or buttons that work a panel, along its bottom edge; not on a touch screen.
void KeysHint(GameObject* window, std::string name, std::vector<KeyHint> hints) {
  if (Input::touchScreenInUse()) return;
  ui::Text* hint = ui::MakeText(window, std::move(name), "", TextStyle::Small);
  Place(hint, {0.5f, 0.f}, {kCentredWidth - 40, 26}, {0, 4});
  auto* keys = hint->gameObject()->AddComponent<KeyHints>();
  keys->text = hint;
  keys->hints = std::move(hints);
  hint->SetText(keys->Line(Input::device() == InputDevice::Gamepad));
}

const KeyHint kMoveHint{.what = "move", .keys = "Arrows", .button = "D-pad"};
const KeyHint kSelectHint{.what = "selects", .keys = "Enter", .button = "A"};
// First on the panels it works from: the one a player retrying looks for.
const KeyHint kQuickRestartHint{.what = "quick restart", .keysOf = inputs::Restart, .buttonOf = inputs::Restart};

void BuildPausePanel(Gameplay* gp, GameObject* canvas) {
  GameObject* panel = MissionPanel(canvas, "PausePanel", "PAUSED", {640, 420});  // wide enough for its key hints
  GameObject* window = WindowOf(panel);
  ui::Button* resume = ButtonAt(window, "ResumeButton", "Resume", ButtonKind::Primary, {0.5f, 0.5f}, {0, 40}, 300);
  resume->onClick.AddSceneListener(*gp, &Gameplay::Resume);
  ui::FocusFirst(panel, {resume});
  ButtonAt(window, "RestartButton", "Restart", ButtonKind::Secondary, {0.5f, 0.5f}, {0, -40}, 300)
      ->onClick.AddSceneListener(*gp, &Gameplay::Restart);
  ButtonAt(window, "MenuButton", "Main Menu", ButtonKind::Secondary, {0.5f, 0.5f}, {0, -120}, 300)
      ->onClick.AddSceneListener(*gp, &Gameplay::MainMenu);
  KeysHint(window, "PauseKeysHint",
           {kQuickRestartHint, {.what = "resume", .keysOf = inputs::Pause, .buttonOf = inputs::Back}, kMoveHint, kSelectHint});
  auto* restart = gp->gameObject()->AddComponent<RestartKey>();
  restart->gameplay = gp;
  restart->overlays = {BuildMissionStorePanel(panel), BuildMissionSettingsPanel(panel)};
}

// The three stars over their empty slots, hidden until the reveal.
void BuildStars(Gameplay* gp, GameObject* window) {
  for (int i = 0; i < 3; ++i) {
    glm::vec2 pos{(i - 1) * 104.f, i == 1 ? -90.f : -102.f};
    ui::Image* slot = ui::MakeImage(window, "StarSlot" + std::to_string(i), "star_empty", ui::theme::TextSecondary);
    Place(slot, {0.5f, 1.f}, {84, 84}, pos);
    ui::Image* star = SC_MAKE_AT(gp, StarParticles, i, ui::MakeImage, window, "star");
    Place(star, {0.5f, 1.f}, {84, 84}, pos);
    star->gameObject()->SetActive(false);
  }
}

// Reward and total, each a label on the left and its amount on the right; and the boosted
// amount that takes their place after a reward video. The whole-second time the mission keeps
// is not shown: the run's own time below says it to the hundredth.
void BuildRewardTexts(Gameplay* gp, GameObject* window) {
  GameObject* cash = SC_MAKE(gp, CompletePanelCash, ui::MakeRect, window);
  Place(cash, {0.5f, 0.5f}, {520, 96}, {0, -10});
  LabelAt(cash, "RewardLabel", "Reward", TextStyle::Body, {0.f, 1.f}, {200, 40}, {0, 0}, ui::HAlign::Left);
  ui::Text* reward =
      SC_MAKE(gp, MissionRewardText, LabelAt, cash, "0", TextStyle::Number, {1.f, 1.f}, {240, 40}, {0, 0});
  reward->hAlign = ui::HAlign::Right;
  reward->color = ui::theme::Reward;
  SC_MAKE(gp, MissionRewardTimeText, LabelAt, cash, "0:00", TextStyle::Number, {1.f, 0.5f}, {240, 40})
      ->gameObject()->SetActive(false);
  LabelAt(cash, "TotalLabel", "Total", TextStyle::Heading, {0.f, 0.f}, {200, 44}, {0, 0}, ui::HAlign::Left);
  ui::Text* total =
      SC_MAKE(gp, MissionRewardTotalReward, LabelAt, cash, "0", TextStyle::Number, {1.f, 0.f}, {240, 44}, {0, 0});
  total->hAlign = ui::HAlign::Right;
  total->color = ui::theme::Reward;
  // The single reward is the total: the boost hides it with the rest of the cash box.
  gp->singleCoinsText = total->gameObject();

  ui::Text* doubled = SC_MAKE(gp, DoubleCoinsText, LabelAt, window, "+5,000", TextStyle::Title, {0.5f, 0.5f}, {400, 60},
                              {0, 0});
  doubled->color = ui::theme::Reward;
  doubled->gameObject()->SetActive(false);
  ui::Text* bonus = SC_MAKE(gp, DoubleCoinsText2, LabelAt, window, "Reward video bonus", TextStyle::Body, {0.5f, 0.5f},
                            {400, 40}, {0, -44});
  bonus->gameObject()->SetActive(false);
}

// The reward-video offer: a button with a video icon and its amount, and the tripled amount
// shown in its place once the video paid out.
void BuildTripleReward(Gameplay* gp, GameObject* window) {
  GameObject* triple = SC_MAKE(gp, TrippleRewardBackground, ui::MakeRect, window);
  Place(triple, {0.5f, 0.f}, {680, 80}, {0, 124});
  triple->SetActive(false);
  ui::Button* button =
      SC_MAKE(gp, TrippleRewardButton, ButtonAt, triple, "", ButtonKind::Primary, {0.5f, 0.5f}, {0, 0}, 420);
  button->onClick.AddSceneListener(*gp, &Gameplay::PlayTrippleRewardAd);
  button->gameObject()->Find("Label")->SetActive(false);
  Place(ui::MakeImage(button->gameObject(), "Icon", "video"), {0.f, 0.5f}, {40, 40}, {28, 0});
  SC_MAKE(gp, TrippleRewardAdButtonText, LabelAt, button->gameObject(), "", TextStyle::Button, {0.5f, 0.5f}, {300, 50},
          {20, 0});
  ui::Text* tripled =
      SC_MAKE(gp, TrippledRewardText, LabelAt, triple, "", TextStyle::Title, {0.5f, 0.5f}, {400, 60}, {0, 0});
  tripled->color = ui::theme::Reward;
  tripled->gameObject()->SetActive(false);
}

// This run's time beside the level's best, and the badge of a best beaten, above the reward.
void BuildRunTimes(Gameplay* gp, GameObject* window) {
  GameObject* row = ui::MakeRect(window, "RunTimes");
  Place(row, {0.5f, 0.5f}, {520, 40}, {0, 70});
  LabelAt(row, "RunLabel", "Run", TextStyle::Body, {0.f, 0.5f}, {70, 40}, {0, 0}, ui::HAlign::Left);
  SC_MAKE(gp, RunTimeText, LabelAt, row, "0:00.00", TextStyle::Number, {0.f, 0.5f}, {170, 40}, {70, 0},
          ui::HAlign::Left);
  LabelAt(row, "BestLabel", "Best", TextStyle::Body, {1.f, 0.5f}, {70, 40}, {-170, 0}, ui::HAlign::Left);
  SC_MAKE(gp, BestTimeText, LabelAt, row, "0:00.00", TextStyle::Number, {1.f, 0.5f}, {170, 40}, {0, 0},
          ui::HAlign::Right);
  ui::Text* badge =
      SC_MAKE(gp, NewBestText, LabelAt, window, "NEW BEST", TextStyle::Heading, {0.5f, 0.5f}, {300, 44}, {0, 134});
  badge->color = ui::theme::Success;
  badge->gameObject()->SetActive(false);
}

void BuildMissionCompletePanel(Gameplay* gp, GameObject* canvas) {
  GameObject* panel = MissionPanel(canvas, "MissionCompletePanel", "LEVEL COMPLETE", {kCentredWidth, 600});
  GameObject* window = WindowOf(panel);
  BuildStars(gp, window);
  BuildRewardTexts(gp, window);
  BuildRunTimes(gp, window);
  BuildTripleReward(gp, window);
  ui::Button* next =
      SC_MAKE(gp, NextMissionButton, ButtonAt, window, "Next", ButtonKind::Primary, {0.5f, 0.f}, {200, 32}, 180);
  next->onClick.AddSceneListener(*gp, &Gameplay::NextMission);
  ui::FocusFirst(panel, {next});
  ButtonAt(window, "RestartButton", "Restart", ButtonKind::Secondary, {0.5f, 0.f}, {0, 32}, 180)
      ->onClick.AddSceneListener(*gp, &Gameplay::Restart);
  ButtonAt(window, "MenuButton", "Menu", ButtonKind::Secondary, {0.5f, 0.f}, {-200, 32}, 180)
      ->onClick.AddSceneListener(*gp, &Gameplay::MainMenu);
  KeysHint(window, "CompleteKeysHint", {kMoveHint, kSelectHint});  // no back here: the panel offers its own ways on
}

void BuildMissionFailedPanel(Gameplay* gp, GameObject* canvas) {
  GameObject* panel = MissionPanel(canvas, "MissionFailedPanel", "MISSION FAILED", {kCentredWidth, 460});
  GameObject* window = WindowOf(panel);
  window->Find("Title")->GetComponent<ui::Text>()->color = ui::theme::Danger;
  SC_MAKE(gp, MissionFailReasonText, LabelAt, window, "", TextStyle::Heading, {0.5f, 1.f}, {560, 50}, {0, -100});
  ButtonAt(window, "RespawnButton", "Continue (video)", ButtonKind::Primary, {0.5f, 0.5f}, {-148, -10}, 280)
      ->onClick.AddSceneListener(*gp, &Gameplay::PlayRespawnerAd);
  ButtonAt(window, "SkipLevelButton", "Skip level (video)", ButtonKind::Primary, {0.5f, 0.5f}, {148, -10}, 280)
      ->onClick.AddSceneListener(*gp, &Gameplay::PlaySkipLevelAd);
  ui::Button* restart =
      ButtonAt(window, "RestartButton", "Restart", ButtonKind::Secondary, {0.5f, 0.f}, {-130, 40}, 220);
  restart->onClick.AddSceneListener(*gp, &Gameplay::Restart);
  ui::FocusFirst(panel, {restart});
  ButtonAt(window, "MenuButton", "Menu", ButtonKind::Secondary, {0.5f, 0.f}, {130, 40}, 220)
      ->onClick.AddSceneListener(*gp, &Gameplay::MainMenu);
  KeysHint(window, "FailKeysHint", {kQuickRestartHint, kMoveHint, kSelectHint});
}

// The respawn offer after the last life: a ring and the seconds left to take it.
void BuildRespawnAdPanel(Gameplay* gp, GameObject* canvas) {
  GameObject* panel = MissionPanel(canvas, "RespawnAdPanel", "CONTINUE?", {560, 480});
  panel->AddComponent<Modal>();
  GameObject* window = WindowOf(panel);
  ui::Image* ring = SC_MAKE(gp, RespawnFillImage, ui::MakeImage, window, "ring", ui::theme::Primary);
  Place(ring, {0.5f, 0.5f}, {160, 160}, {0, 30});
  ring->type = ui::ImageType::Filled;
  ring->fillMethod = ui::FillMethod::Radial360;
  SC_MAKE(gp, RespawnTimerNew, LabelAt, window, "10", TextStyle::Title, {0.5f, 0.5f}, {140, 80}, {0, 30});
  ui::Button* watch =
      ButtonAt(window, "WatchAdButton", "Watch video", ButtonKind::Primary, {0.5f, 0.f}, {-125, 40}, 230);
  watch->onClick.AddSceneListener(*gp, &Gameplay::PlayRespawnerAd);
  ui::FocusFirst(panel, {watch});
  ButtonAt(window, "DeclineButton", "No thanks", ButtonKind::Secondary, {0.5f, 0.f}, {125, 40}, 230)
      ->onClick.AddSceneListener(*gp, &Gameplay::OnRespawnAdCancelled);
}

// A notice over the driving panel, with no backdrop: driving goes on under it.
void BuildOneMoreChancePanel(Gameplay*, GameObject* canvas) {
  GameObject* chance = ui::MakeRect(canvas, "OneMoreChancePanel");
  RectOf(chance)->Stretch();
  chance->AddComponent<ui::CanvasGroup>();
  GameObject* window = ui::MakePanel(chance, "Window");
  Place(window, {0.5f, 0.5f}, {560, 140}, {0, 120});
  LabelAt(window, "Title", "ONE MORE CHANCE!", TextStyle::Title, {0.5f, 0.5f}, {520, 70}, {0, 0})->color =
      ui::theme::Reward;
  chance->SetActive(false);
}

// Code shows it and the player closes it; no animation, so it is opaque from the start.
void BuildRewardsNotAvailablePanel(Gameplay* gp, GameObject* canvas) {
  GameObject* panel = SC_MAKE(gp, RewardsNotAvailabalePanel, MissionPanel, canvas, "NO VIDEO", {560, 320});
  panel->AddComponent<Modal>();
  panel->GetComponent<ui::CanvasGroup>()->alpha = 1.f;
  GameObject* window = WindowOf(panel);
  LabelAt(window, "Message", "No reward video is ready right now. Try again in a moment.", TextStyle::Body,
         {0.5f, 0.5f}, {480, 90}, {0, 10})->wrap = true;
  ui::Button* ok = ButtonAt(window, "CloseButton", "OK", ButtonKind::Primary, {0.5f, 0.f}, {0, 36});
  ok->onClick.AddSceneListener([panel] { panel->SetActive(false); });
  ui::FocusFirst(panel, {ok});
}

// The check-more-cars offer after a chosen level; declining it goes on to the complete panel.
void BuildCheckMoreCarsPanel(Gameplay* gp, GameObject* canvas) {
  GameObject* panel = SC_MAKE(gp, CheckMoreCarsPanels, MissionPanel, canvas, "NEW CARS!", {600, 360});
  panel->AddComponent<Modal>();
  panel->GetComponent<ui::CanvasGroup>()->alpha = 1.f;
  gp->CheckMoreCarsLevel = 3;
  GameObject* window = WindowOf(panel);
  LabelAt(window, "Message", "Check out the cars in the garage?", TextStyle::Body, {0.5f, 0.5f}, {520, 60}, {0, 20});
  ui::Button* accept = ButtonAt(window, "AcceptButton", "Show me", ButtonKind::Primary, {0.5f, 0.f}, {-130, 40}, 230);
  accept->onClick.AddSceneListener(*gp, &Gameplay::CheckMoreCars);
  ui::FocusFirst(panel, {accept});
  ButtonAt(window, "DeclineButton", "Later", ButtonKind::Secondary, {0.5f, 0.f}, {130, 40}, 230)
      ->onClick.AddSceneListener([gp, panel] {
    panel->SetActive(false);
    gp->ShowMissionCompletePanel();
  });
}

// The try-new-car prompt: the car just given, a button to try it and one to go on. The prompts
// come before the rectangle ad is shown, so they stay centred.
GameObject* MakeTryNewCarPanel(GameObject* parent) {
  GameObject* prompt = ModalPanel(parent, "TryNewCarPanel", "NEW CAR UNLOCKED!", {640, 500});
  prompt->GetComponent<ui::CanvasGroup>()->alpha = 1.f;
  prompt->AddComponent<Modal>();
  auto* panel = prompt->AddComponent<TryNewCarPanel>();
  GameObject* window = WindowOf(prompt);
  window->Find("Title")->GetComponent<ui::Text>()->color = ui::theme::Reward;
  auto res = S_MyResources::Instance();
  ui::Image* card = ui::MakeImage(window, "CarCard", res && !res->CarButtonSprite.empty() ? res->CarButtonSprite[0] : "");
  Place(card, {0.5f, 0.5f}, {360, 200}, {0, 40});
  card->preserveAspect = true;
  LabelAt(window, "Message", "It's yours. Take it for a spin?", TextStyle::Body, {0.5f, 0.5f}, {560, 40}, {0, -90});
  ui::Button* tryCar = ButtonAt(window, "TryCarButton", "Try it", ButtonKind::Primary, {0.5f, 0.f}, {-140, 36}, 250);
  tryCar->onClick.AddSceneListener(*panel, &TryNewCarPanel::TryCar);
  ui::FocusFirst(prompt, {tryCar});
  ButtonAt(window, "DeclineButton", "Later", ButtonKind::Secondary, {0.5f, 0.f}, {140, 36}, 250)
      ->onClick.AddSceneListener(*panel, &TryNewCarPanel::Decline);
  prompt->SetActive(true);
  return prompt;
}

// The rating prompt: five star buttons, a hint pointing at them, submit, rate in the store, close.
// Wide enough that the title clears the close button.
GameObject* MakeRateUsPanel(GameObject* parent) {
  GameObject* prompt = ModalPanel(parent, "RateUsPanel", "ENJOYING STUNT CAR?", {760, 480});
  prompt->GetComponent<ui::CanvasGroup>()->alpha = 1.f;
  prompt->AddComponent<Modal>();
  auto* panel = prompt->AddComponent<RateUsPanel>();
  GameObject* window = WindowOf(prompt);
  LabelAt(window, "Message", "Tap the stars to rate the game", TextStyle::Body, {0.5f, 1.f}, {600, 40}, {0, -100});
  for (int i = 0; i < 5; ++i) {
    ui::Button* star = ButtonAt(window, "StarButton" + std::to_string(i + 1), "", ButtonKind::Secondary, {0.5f, 0.5f},
                                {(i - 2) * 100.f, 20}, 88);
    star->onClick.AddSceneListener([panel, i] { panel->FillStars(i + 1); });
    star->gameObject()->Find("Label")->SetActive(false);
    RectOf(star)->sizeDelta = {88, 88};
    star->GetComponent<ui::Image>()->color = glm::vec4(0.f);  // the star pictures are the button
    Place(SC_MAKE_AT(panel, unfilledStars, i, ui::MakeImage, star->gameObject(), "star_empty",
                     ui::theme::TextSecondary),
          {0.5f, 0.5f}, {80, 80});
    Place(SC_MAKE_AT(panel, filledStars, i, ui::MakeImage, star->gameObject(), "star", ui::theme::Success),
          {0.5f, 0.5f}, {80, 80});
  }
  ui::Image* finger = SC_MAKE(panel, fingerAnimation, ui::MakeImage, window, "arrow_left", ui::theme::Primary);
  Place(finger, {0.5f, 0.5f}, {56, 56}, {290, 20});
  finger->raycastTarget = false;
  ButtonAt(window, "RateButton", "Submit", ButtonKind::Primary, {0.5f, 0.f}, {-130, 36}, 230)
      ->onClick.AddSceneListener(*panel, &RateUsPanel::Rate);
  ButtonAt(window, "RateUsButton", "Rate in store", ButtonKind::Secondary, {0.5f, 0.f}, {130, 36}, 230)
      ->onClick.AddSceneListener(*panel, &RateUsPanel::RateUs);
  ui::Button* close = ui::MakeIconButton(window, "CancelButton", "cross");
  Place(close, {1.f, 1.f}, {64, 64}, {-20, -20});
  close->onClick.AddSceneListener(*panel, &RateUsPanel::Cancel);
  ui::FocusFirst(prompt, {close});
  prompt->SetActive(true);
  return prompt;
}

// Where the prompts after a level appear, over the other panels.
void BuildInGamePanels(Gameplay*, GameObject* canvas) {
  GameObject* host = ui::MakeRect(canvas, "InGamePanels");
  RectOf(host)->Stretch();
  host->AddComponent<InGamePanels>();
  // Without the catalogue (logged) the mission doesn't start, so no prompt can be asked for.
  if (auto res = S_MyResources::Instance()) {
    RegisterTemplate({res->tryNewCarPanel, MakeTryNewCarPanel});
    RegisterTemplate({res->rateUsPanel, MakeRateUsPanel});
  }
}

// The black the animator fades in and out, over every panel.
void BuildFadeEffect(Gameplay*, GameObject* canvas) {
  GameObject* fade = ui::MakeRect(canvas, "FadeEffect");
  Overlay(fade, "", {0.f, 0.f, 0.f, 1.f});
  fade->AddComponent<ui::CanvasGroup>()->alpha = 0.f;
  fade->SetActive(false);
}

// The countdown picture, over the fade that marks each of its ticks.
// High in the frame, over the sky: the cinematic shots keep the car in the middle third.
void BuildCountdown(Gameplay* gp, GameObject* canvas) {
  ui::Image* countdown = SC_MAKE(gp, levelStartCountdownImage, ui::MakeImage, canvas, "countdown_3");
  Place(countdown, {0.5f, 1.f}, {200, 200}, {0, -70});
  countdown->preserveAspect = true;
  countdown->raycastTarget = false;
  countdown->gameObject()->AddComponent<ScalePop>();  // 1.4 to 1.0 on each tick
}

// The moment the car crosses the line: a banner across the upper screen that pops in, and
// confetti at the car (placed there when it fires).
void BuildFinishMoment(Gameplay* gp, GameObject* canvas) {
  GameObject* banner = SC_MAKE(gp, FinishBanner, ui::MakeRect, canvas);
  Place(banner, {0.5f, 1.f}, {1280, 130}, {0, -95});
  ui::Image* strip = ui::MakeImage(banner, "Strip", "", ui::theme::Rgba(palette::Panel, 0.85f));
  RectOf(strip->gameObject())->Stretch();
  strip->raycastTarget = false;
  ui::Text* word = ui::MakeText(banner, "Label", "FINISH", TextStyle::Title);
  RectOf(word->gameObject())->Stretch();
  word->fontSize = 96;
  word->color = ui::theme::Success;
  banner->AddComponent<ScalePop>();
  banner->SetActive(false);
  ParticleSystem* confetti = SC_MAKE(gp, FinishConfetti, MakeObjectWith<ParticleSystem>, nullptr);
  particles::Confetti(*confetti);
  confetti->startSize = {0.2f, 0.35f};  // seen from the finish camera, metres away
  confetti->playOnAwake = false;
  confetti->simulationSpace = SimulationSpace::World;
}

constexpr PanelBuilder kPanels[] = {
    BuildNosEffect,
    BuildDrivingPanel,
    BuildReplayPanel,
    BuildPausePanel,
    BuildMissionCompletePanel,
    BuildMissionFailedPanel,
    BuildRespawnAdPanel,
    BuildOneMoreChancePanel,
    BuildRewardsNotAvailablePanel,
    BuildCheckMoreCarsPanel,
    BuildInGamePanels,
    BuildFadeEffect,
    BuildCountdown,
    BuildFinishMoment,
};

// The fire a wreck burns with.
void BuildParticleSystems() {
  auto* systems = GameObject::Create("GameplayParticleSystems")->AddComponent<GameplayParticleSystems>();
  ParticleSystem* fire = SC_MAKE(systems, Fire, MakeObjectWith<ParticleSystem>, systems->gameObject());
  particles::Fire(*fire);
  fire->playOnAwake = false;
  fire->simulationSpace = SimulationSpace::World;
}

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
    auto* gp = root->AddComponent<Gameplay>();
    if (MissionAutopilot::run().enabled) root->AddComponent<MissionAutopilot>();
    GameObject* canvas = ui::MakeCanvas("GameplayCanvas", kGameplayCanvasOrder)->gameObject();
    for (PanelBuilder build : kPanels) build(gp, canvas);
    gp->GetComponent<RestartKey>()->overlays.push_back(BuildMissionMoreGamesPanel());
    canvas->AddComponent<GameplayAnimationEvents>();
    gp->animator = canvas->AddComponent<Animator>(AnimatorController::Load("gameplay_panels"));
    BuildParticleSystems();
  });
}

}  // namespace sc
