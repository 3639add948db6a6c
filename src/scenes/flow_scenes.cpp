#include "scenes/flow_scenes.h"

#include "audio/sound_manager.h"
#include "flow/information_panel.h"
#include "flow/loading_manager.h"
#include "menus/bottom_left_panel.h"
#include "menus/main_menu.h"
#include "platform/anim/animator.h"
#include "platform/audio/source/audio_source.h"
#include "platform/render/components.h"
#include "platform/ui/widgets.h"
#include "state/game_manager.h"

namespace sc {
namespace {

using ui::ButtonKind;
using ui::TextStyle;

// Canvases over the game: the persistent corner panels, then the loading screen, then the pop-up.
constexpr int kCornerCanvasOrder = 20;
constexpr int kLoadingCanvasOrder = 100;
constexpr int kPopupCanvasOrder = 200;

using ui::Place;

}  // namespace

void BuildLoadingScene(SceneBuild& b) {
  GameObject* root = GameObject::Create("LoadingScreen");
  auto* details = root->AddComponent<LoadingDetails>();
  GameObject* canvas = ui::MakeCanvas("LoadingCanvas", kLoadingCanvasOrder)->gameObject();
  GameObject* bg = ui::MakeRect(canvas, "Background");
  bg->GetComponent<ui::RectTransform>()->Stretch();
  bg->AddComponent<ui::Image>()->color = ui::theme::Rgba(palette::Backdrop);
  ui::Text* title = ui::MakeText(canvas, "Title", "STUNT CAR", TextStyle::Title);
  Place(title, {0.5f, 0.5f}, {800, 80}, {0, 110});
  title->fontSize = 72;
  ui::Image* icon = ui::MakeImage(canvas, "Wheel", "steering_wheel", ui::theme::Primary);
  Place(icon, {0.5f, 0.5f}, {120, 120}, {0, -10});
  ui::Text* tip = ui::MakeText(canvas, "Tip", "Checkpoints save your progress: a fall costs seconds, not the level.",
                               TextStyle::Small);
  Place(tip, {0.5f, 0.f}, {900, 40}, {0, 40});
  tip->color = ui::theme::TextSecondary;
  details->loadingText = ui::MakeText(canvas, "loadingText", "0 %", TextStyle::Number);
  Place(details->loadingText, {0.5f, 0.5f}, {300, 60}, {0, -120});
}

void BuildPersistentScene(SceneBuild& b) {
  GameObject* root = GameObject::Create("Managers");
  auto* game = root->AddComponent<GameManager>();
  root->AddComponent<LoadingManager>();
  root->AddComponent<InformationPanel>();
  root->AddComponent<TouchAudio>();

  GameObject* sound = GameObject::Create("SoundManager", root);
  auto* sm = sound->AddComponent<SoundManager>();
  GameObject* music = GameObject::Create("MusicSource", sound);
  sm->MusicSource = music->AddComponent<AudioSource>();
  sm->MusicSource->playOnAwake = false;
  sm->MusicSource->loop = true;
  GameObject* sfx = GameObject::Create("SFXSource", sound);
  sm->SFXSource = sfx->AddComponent<AudioSource>();
  sm->SFXSource->playOnAwake = false;

  GameObject* canvas = ui::MakeCanvas("CornerCanvas", kCornerCanvasOrder, root)->gameObject();

  // Top right: cash (with the store behind it), settings, privacy.
  GameObject* top = ui::MakeRect(canvas, "TopRightPanel");
  // Cash, then the two icon buttons, 16 px apart.
  Place(top, {1.f, 1.f}, {416, 80}, {-16, -12});
  ui::Button* cashButton = ui::MakeButton(top, "CashButton", "", ButtonKind::Secondary);
  Place(cashButton, {0.f, 0.5f}, {240, 64});
  cashButton->gameObject()->Find("Label")->SetActive(false);
  ui::Image* coin = ui::MakeImage(cashButton->gameObject(), "Coin", "coin");
  Place(coin, {0.f, 0.5f}, {44, 44}, {12, 0});
  game->cashButtonText = ui::MakeText(cashButton->gameObject(), "cashButtonText", "", TextStyle::Number);
  Place(game->cashButtonText, {1.f, 0.5f}, {170, 50}, {-18, 0});
  game->cashButtonText->hAlign = ui::HAlign::Right;
  game->cashButtonText->color = ui::theme::Reward;
  cashButton->onClick.AddListener([game] { game->CashButtonClick(); });
  ui::Button* settings = ui::MakeIconButton(top, "SettingsButton", "gear");
  Place(settings, {1.f, 0.5f}, {72, 72}, {-88, 0});
  settings->onClick.AddListener([game] { game->SettingsButtonClick(); });
  ui::Button* privacy = ui::MakeIconButton(top, "PrivacyButton", "shield");
  Place(privacy, {1.f, 0.5f}, {72, 72});
  privacy->onClick.AddListener([game] { game->PrivacyPolicyButtonClick(); });
  game->TopRightPanel = top;
  top->SetActive(false);

  // Bottom left: store and more games.
  GameObject* corner = ui::MakeRect(canvas, "BottomLeftPanel");
  corner->GetComponent<ui::RectTransform>()->Stretch();
  auto* blp = corner->AddComponent<BottomLeftPanel>();
  ui::Button* store = ui::MakeIconButton(corner, "StoreButton", "cart", ButtonKind::Primary);
  Place(store, {0.f, 0.f}, {72, 72}, {24, 45});
  store->onClick.AddListener([game] { game->OpenStore(); });
  ui::Button* more = ui::MakeIconButton(corner, "MoreGamesButton", "trophy");
  Place(more, {0.f, 0.f}, {72, 72}, {112, 45});
  // TODO(menus): the more-games panel opens from here.
  GameObject* shine = ui::MakeRect(corner, "AnimatedObject");
  Place(shine, {0.f, 0.f}, {72, 72}, {24, 45});
  blp->StoreButton = store->gameObject();
  blp->MoreGamesButton = more->gameObject();
  blp->AnimatedObject = shine;
  store->gameObject()->SetActive(false);
  more->gameObject()->SetActive(false);
  shine->SetActive(false);
  blp->animator = corner->AddComponent<Animator>(AnimatorController::Load("corner_panel"));
}

void BuildMainMenuScene(SceneBuild& b) {
  // TODO(menus): the garage, level grid, store, settings and the menu's four entries.
  GameObject* cam = GameObject::Create("MenuCamera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<Camera>();
  camera->clearFlags = CameraClear::Sky;
  cam->localPosition = {0, 2, -6};

  GameObject* root = GameObject::Create("MainMenu");
  auto* menu = root->AddComponent<MainMenu>();
  GameObject* canvas = ui::MakeCanvas("MenuCanvas", 0)->gameObject();
  GameObject* panel = ui::MakeRect(canvas, "Panel");
  panel->GetComponent<ui::RectTransform>()->Stretch();
  ui::Text* title = ui::MakeText(panel, "Title", "STUNT CAR", TextStyle::Title);
  Place(title, {0.5f, 0.5f}, {900, 100}, {0, 140});
  title->fontSize = 88;
  ui::Button* play = ui::MakeButton(panel, "Play", "PLAY", ButtonKind::Primary);
  Place(play, {0.5f, 0.5f}, {320, 80}, {0, -40});
  play->onClick.AddListener([menu] { menu->PlayLevel(); });
  panel->SetActive(false);
  menu->Panel = panel;
}

void BuildInformationScene(SceneBuild& b) {
  GameObject* root = GameObject::Create("InformationPopup");
  auto* details = root->AddComponent<InformationDetails>();
  GameObject* canvas = ui::MakeCanvas("PopupCanvas", kPopupCanvasOrder)->gameObject();
  ui::MakeBackdrop(canvas, "Backdrop");
  GameObject* window = ui::MakePanel(canvas, "Window");
  Place(window, {0.5f, 0.5f}, {600, 340});
  details->infoHeading = ui::MakeText(window, "infoHeading", "", TextStyle::Heading);
  Place(details->infoHeading, {0.5f, 1.f}, {540, 50}, {0, -30});
  details->infoParagraph = ui::MakeText(window, "infoParagraph", "", TextStyle::Body);
  Place(details->infoParagraph, {0.5f, 0.5f}, {520, 110}, {0, 10});
  details->infoParagraph->wrap = true;
  ui::Button* close = ui::MakeButton(window, "CloseButton", "OK", ButtonKind::Primary);
  Place(close, {0.5f, 0.f}, {220, 64}, {0, 32});
  close->onClick.AddListener([details] { details->Close(); });
}

}  // namespace sc
