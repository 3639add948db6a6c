/*
 * Builds a single Managers object that carries the game-wide components, with the sound sources,
 * the corner buttons and the screenshot note as children below it. BuildPersistentScene makes the
 * root and its GameManager first, because the corner panels bind their buttons to that manager and
 * one of them fills its fields. The panels and the note are left inactive, so building the scene
 * shows none of them; other code switches them on.
 */
#include "audio/sound_manager.h"
#include "flow/bottom_left_panel.h"
#include "flow/game_manager.h"
#include "flow/information_panel.h"
#include "flow/loading_manager.h"
#include "flow/modal.h"
#include "flow/screenshot_key.h"
#include "menus/more_games_panel.h"
#include "menus/stored_settings.h"
#include "platform/anim/animator.h"
#include "platform/audio/source/audio_source.h"
#include "scenes/ad_test_scene.h"
#include "scenes/canvas_orders.h"
#include "scenes/flow_scenes.h"
#include "scenes/ui_kit.h"

namespace sc {
namespace {

using ui::ButtonKind;
using ui::Place;

void BuildSoundManager(GameObject* root) {
  auto* sm = MakeObjectWith<SoundManager>(root, "SoundManager");
  AudioSource* music = SC_MAKE(sm, MusicSource, MakeObjectWith<AudioSource>, sm->gameObject());
  // Neither source starts by itself: music and effects stay silent until something plays them.
  // Only the music loops.
  music->playOnAwake = false;
  music->loop = true;
  SC_MAKE(sm, SFXSource, MakeObjectWith<AudioSource>, sm->gameObject())->playOnAwake = false;
}

// Top right: cash (with the store behind it), settings, privacy; hidden until a menu shows it.
void BuildTopRightPanel(GameManager* game, GameObject* canvas) {
  // Cash, then the two icon buttons, 16 px apart.
  ui::LayoutGroup* row = SC_MAKE(game, TopRightPanel, ui::MakeRow, canvas, 16);
  row->fit = true;
  // The width is the sum of the row: 240 for the cash button, two gaps of 16 and 72 for each icon
  // button make 416.
  Place(row, ui::anchors::TopRight, {416, 72}, {-16, -16});
  GameObject* top = row->gameObject();
  ui::Button* cashButton = ButtonAt(top, "CashButton", "", ButtonKind::Secondary, ui::anchors::Left, {}, 240);
  cashButton->onClick.AddSceneListener(*game, &GameManager::CashButtonClick);
  // The button's own label is hidden because the amount is written to cashButtonText, which leaves
  // room for the coin on the left.
  cashButton->gameObject()->Find("Label")->SetActive(false);
  Place(ui::MakeImage(cashButton->gameObject(), "Coin", "coin"), ui::anchors::Left, {44, 44}, {12, 0});
  SC_MAKE(game, cashButtonText, LabelAt, cashButton->gameObject(), "", ui::TextStyle::Number, ui::anchors::Right,
          {170, 50}, {-18, 0}, ui::HAlign::Right)
      ->color = ui::theme::Reward;
  ui::Button* settings = ui::MakeIconButton(top, "SettingsButton", "gear");
  settings->onClick.AddSceneListener(*game, &GameManager::SettingsButtonClick);
  ui::Button* privacy = ui::MakeIconButton(top, "PrivacyButton", "shield");
  privacy->onClick.AddSceneListener(*game, &GameManager::PrivacyPolicyButtonClick);
  // Hidden only once it is filled; the listeners added above stay attached while the panel is
  // inactive.
  top->SetActive(false);
}

// Bottom left: store and more games, hidden until a menu shows them.
void BuildBottomLeftPanel(GameManager* game, GameObject* canvas) {
  GameObject* corner = ui::MakeRect(canvas, "BottomLeftPanel");
  ui::RectOf(corner)->Stretch();
  auto* blp = corner->AddComponent<BottomLeftPanel>();
  ui::Button* store = SC_MAKE(blp, StoreButton, ui::MakeIconButton, corner, "cart", ButtonKind::Primary);
  // Store spans 24 to 96 across, so the next button at 112 leaves the same 16 px gap as the top
  // row.
  Place(store, {0.f, 0.f}, {72, 72}, {24, 45});
  store->onClick.AddSceneListener(*game, &GameManager::OpenStore);
  ui::Button* more = SC_MAKE(blp, MoreGamesButton, ui::MakeIconButton, corner, "gamepad");
  Place(more, {0.f, 0.f}, {72, 72}, {112, 45});
  more->onClick.AddSceneListener([] {
    // Looked up at each tap, not when the button is built, as this scene does not make that panel.
    // With no panel present the tap does nothing.
    if (MoreGamesPanel::Instance) MoreGamesPanel::Instance->OpenPanel();
  });
  GameObject* shine = SC_MAKE(blp, AnimatedObject, ui::MakeRect, corner);
  // Same anchor, size and offset as the store button, so the two coincide; move or resize them
  // together.
  Place(shine, {0.f, 0.f}, {72, 72}, {24, 45});
  // The corner object itself stays active and only its three children are hidden, so each can be
  // shown separately.
  store->gameObject()->SetActive(false);
  more->gameObject()->SetActive(false);
  shine->SetActive(false);
  blp->animator = corner->AddComponent<Animator>(AnimatorController::Load("corner_panel"));
}

// F12's screenshots, with the note naming the file over everything but the pop-up.
void BuildScreenshotKey(GameObject* root) {
  auto* screenshots = MakeObjectWith<ScreenshotKey>(root, "ScreenshotKey");
  GameObject* notes = ui::MakeCanvas("NoteCanvas", kNoteCanvasOrder, screenshots->gameObject())->gameObject();
  // On a panel of its own: it shows over any scene, the bright sky of a level too.
  GameObject* note = SC_MAKE(screenshots, screenshotNote, ui::MakePanel, notes);
  // 1160 wide around a text of 1120 leaves a margin of 20 px on either side.
  ui::Place(note, ui::anchors::Bottom, {1160, 56}, {0, 16});
  SC_MAKE(screenshots, screenshotNoteText, LabelAt, note, "", ui::TextStyle::Body, ui::anchors::Centre, {1120, 40});
  note->SetActive(false);
}

}  // namespace

void BuildPersistentScene(SceneBuild& b) {
  GameObject* root = GameObject::Create("Managers");
  // Needed before the panels below, which take this pointer for their listeners.
  auto* game = root->AddComponent<GameManager>();
  root->AddComponent<LoadingManager>();
  root->AddComponent<InformationPanel>();
  root->AddComponent<TouchAudio>();
  AddAdStartup(root, false);
  BuildSoundManager(root);
  GameObject* canvas = ui::MakeCanvas("CornerCanvas", kCornerCanvasOrder, root)->gameObject();
  canvas->AddComponent<UnderModals>();
  BuildTopRightPanel(game, canvas);
  BuildBottomLeftPanel(game, canvas);
  root->AddComponent<StoredSettings>();
  BuildScreenshotKey(root);
}

}  // namespace sc
