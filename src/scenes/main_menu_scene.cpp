/*
 * Builds the main menu in one pass: a 3D showroom with a podium, the catalogue's cars and an
 * orbiting camera, then one canvas with the root panel, level grid, garage, dialogs and back
 * button. GaragePanel, LevelsPanel and MainMenu sit together on one root object; the builders fill
 * their fields and connect buttons to their methods. Level tiles are registered as templates, to
 * be made later under a grid's content. The panels are left hidden, and showing them is up to the
 * components.
 */
#include "scenes/main_menu_scene.h"

#include "art/theme.h"
#include "audio/sound_manager.h"
#include "flow/back_stack.h"
#include "flow/modal.h"
#include "menus/garage_panel.h"
#include "menus/levels_panel.h"
#include "menus/main_menu.h"
#include "platform/audio/source/audio_clip.h"
#include "platform/audio/source/audio_source.h"
#include "platform/camera/orbit_camera.h"
#include "platform/particles/presets.h"
#include "platform/render/components.h"
#include "platform/vehicle/vehicle_package.h"
#include "scenes/menu_panels.h"
#include "scenes/ui_kit.h"
#include "state/catalogue.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace sc {
namespace {

using ui::ButtonKind;
using ui::Place;
using ui::RectOf;
using ui::TextStyle;
namespace theme = ui::theme;

// Level tiles: 180 units square, a column every LevelsPanel::kColumnPitch.
constexpr float kTile = 180.f;
constexpr float kTileMargin = 16.f;
constexpr glm::vec3 kPodium{0.f, 0.f, 0.f};
// The podium stands on the floor at y = 0, so its top is at 0.3 and the cars are spawned at that
// height plus 0.05.
constexpr float kPodiumHeight = 0.3f;

// The back button's and the cross's pictures: an icon that lets touches through to its button.
ui::Image* Icon(GameObject* parent, std::string name, std::string sprite) {
  ui::Image* image = ui::MakeImage(parent, std::move(name), std::move(sprite), theme::SecondaryText);
  image->preserveAspect = true;
  image->raycastTarget = false;
  Place(image, {0.5f, 0.5f}, glm::vec2(theme::kIconSize));
  return image;
}

// One row of the car card: a label `y` from the card's top, and a 16-unit track 8 units lower,
// level with the label's middle. The fill covers the whole track and is cut horizontally, so a
// value is shown by setting the returned image's fill amount, without resizing anything.
ui::Image* Bar(GameObject* parent, std::string name, const char* label, float y) {
  LabelAt(parent, std::string(label) + "Label", label, TextStyle::Small, ui::anchors::TopLeft, {120, 30}, {24, y},
          ui::HAlign::Left);
  ui::Image* track = ui::MakeImage(parent, std::string(label) + "Track", "button_pill", theme::Secondary);
  track->type = ui::ImageType::Sliced;
  Place(track, {0.f, 1.f}, {180, 16}, {136, y - 8});
  ui::Image* fill = ui::MakeImage(track->gameObject(), std::move(name), "", theme::Primary);
  fill->type = ui::ImageType::Filled;
  fill->fillMethod = ui::FillMethod::Horizontal;
  RectOf(fill)->Stretch();
  return fill;
}

// A level tile in the grid's first (top) or second (bottom) row. Its anchors span one tile of
// the content it is made under, so that zero insets put it in the first column and the grid's
// insets move it column by column.
GameObject* MakeLevelButton(GameObject* parent, bool topRow) {
  GameObject* g = ui::MakeRect(parent, "LevelButton");
  auto* level = g->AddComponent<LevelButton>();
  // Anchors are fractions of the parent, so units are divided by its width: under a content 1000
  // units wide they are 0.016 and 0.196, or 16 to 196 units. The floor of 180 + 2 * 16 = 212
  // serves a missing or narrow parent and keeps the division away from zero.
  float width = parent ? std::max(RectOf(parent)->rect().w, kTile + 2 * kTileMargin) : kTile + 2 * kTileMargin;
  ui::RectTransform* rt = RectOf(g);
  rt->SetAnchors({kTileMargin / width, topRow ? 0.5f : 0.f}, {(kTileMargin + kTile) / width, topRow ? 1.f : 0.5f});
  // The anchors already make the tile half as high as the content; this takes 20 units off. In a
  // content as high as the 400-unit grid, a half is 200 and the tile comes out 180 high, as it is
  // wide.
  rt->sizeDelta = {0.f, -20.f};
  auto* image = g->AddComponent<ui::Image>();
  image->sprite = "level_button_locked";
  image->type = ui::ImageType::Sliced;
  SC_MAKE(level, button, [](GameObject* o, const char*) { return o->AddComponent<ui::Button>(); }, g);
  // A new tile is a locked one: it takes no presses. The sprites for the other two looks go to
  // LevelsPanel in BuildLevels.
  level->button->interactable = false;
  level->button->colors.disabledColor = theme::White;  // the locked sprite is its own look
  SC_MAKE(level, levelNumberText, ui::MakeText, g, "", TextStyle::Heading);
  level->levelNumberText->color = theme::TextSecondary;
  level->levelNumberText->raycastTarget = false;
  Place(level->levelNumberText, {0.5f, 1.f}, {kTile, 40}, {0, -6});
  // Centred at -46, 0 and 46, so the 40-unit stars stand 6 units apart. They are pushed from left
  // to right, which makes Stars[0] the leftmost, and start hidden so that an uncleared level shows
  // none.
  for (int s = 0; s < 3; ++s) {
    ui::Image* star = ui::MakeImage(g, "Star" + std::to_string(s + 1), "star_light");  // over the green cleared tile
    star->raycastTarget = false;
    Place(star, {0.5f, 0.f}, {40, 40}, {46.f * static_cast<float>(s - 1), 52});
    star->gameObject()->SetActive(false);
    level->Stars.push_back(star->gameObject());
  }
  // Dark on the green, above the tile's lip, where nothing overlaps it.
  ui::Text* best = SC_MAKE(level, BestTimeText, ui::MakeText, g, "", TextStyle::Small);
  best->face = FontFace::MonoBold;
  best->color = theme::Rgba(palette::Backdrop);
  best->raycastTarget = false;
  Place(best, {0.5f, 0.f}, {kTile - 16, 28}, {0, 18});
  best->gameObject()->SetActive(false);
  ui::Button* replay = SC_MAKE(level, ReplayButton, ui::MakeIconButton, g, "play");
  Place(replay, {1.f, 1.f}, {56, 56}, {-8, -8});  // inside the corner, clear of the number
  replay->gameObject()->SetActive(false);
  return g;
}

// A tile of "My levels": the level's name, its theme and time, its best; one row, a column each.
GameObject* MakeMyLevelButton(GameObject* parent) {
  GameObject* g = ui::MakeRect(parent, "MyLevel");
  auto* mine = g->AddComponent<MyLevelButton>();
  // The same fractions and 212-unit floor as in MakeLevelButton, so both kinds of tile keep one
  // column width.
  float width = parent ? std::max(RectOf(parent)->rect().w, kTile + 2 * kTileMargin) : kTile + 2 * kTileMargin;
  ui::RectTransform* rt = RectOf(g);
  // The middle half of the height: 200 units of a 400-unit content. The pieces inside are placed
  // for that: the picture runs from 44 to 125 below the top, and the best time from 12 to 38 above
  // the bottom, where the detail text starts.
  rt->SetAnchors({kTileMargin / width, 0.25f}, {(kTileMargin + kTile) / width, 0.75f});
  rt->sizeDelta = {0.f, 0.f};
  auto* image = g->AddComponent<ui::Image>();
  image->sprite = "level_button";
  image->type = ui::ImageType::Sliced;
  SC_MAKE(mine, button, [](GameObject* o, const char*) { return o->AddComponent<ui::Button>(); }, g);
  mine->button->colors.disabledColor = theme::White;  // a broken file's tile reads as one, in red
  SC_MAKE(mine, nameText, ui::MakeText, g, "", TextStyle::Body);
  mine->nameText->raycastTarget = false;
  Place(mine->nameText, {0.5f, 1.f}, {kTile - 12, 34}, {0, -14});
  // A plain placeholder until the level's picture is drawn (LevelsPanel).
  SC_MAKE(mine, thumbnail, ui::MakeImage, g, "", theme::Rgba(palette::Backdrop, 0.35f));
  mine->thumbnail->raycastTarget = false;
  Place(mine->thumbnail, {0.5f, 1.f}, {144, 81}, {0, -44});
  SC_MAKE(mine, detailText, ui::MakeText, g, "", TextStyle::Small);
  mine->detailText->color = theme::Text;  // on the orange tile, as the level numbers are
  mine->detailText->raycastTarget = false;
  mine->detailText->wrap = true;
  mine->detailText->vAlign = ui::VAlign::Bottom;  // one line under the picture; a broken file's reason grows up over it
  Place(mine->detailText, {0.5f, 0.f}, {kTile - 16, 100}, {0, 38});
  SC_MAKE(mine, bestText, ui::MakeText, g, "", TextStyle::Small);
  mine->bestText->color = theme::Text;
  mine->bestText->raycastTarget = false;
  Place(mine->bestText, {0.5f, 0.f}, {kTile - 12, 26}, {0, 12});
  return g;
}

// Fills the garage's car list and spark fields and sets up what surrounds them. The cars share one
// spot on the podium and are made inactive, so one must be switched off before the next is shown.
void BuildShowroom(GaragePanel* garage) {
  MakeEnvironment(kShowroomTheme);
  auto floor = GameObject::Create("ShowroomFloor");
  auto* floorMesh = floor->AddComponent<MeshRenderer>();
  floorMesh->mesh = Mesh::Plane({60.f, 60.f});
  floorMesh->color = {0.22f, 0.24f, 0.28f, 1.f};
  floorMesh->pattern = "grid";
  GameObject* podium = GameObject::Create("Podium");
  podium->localPosition = kPodium + glm::vec3(0, kPodiumHeight * 0.5f, 0);
  auto* podiumMesh = podium->AddComponent<MeshRenderer>();
  podiumMesh->mesh = Mesh::Cylinder(3.2f, kPodiumHeight, 48);
  podiumMesh->color = theme::Rgba(palette::Secondary);
  GameObject* rim = GameObject::Create("PodiumRim");
  rim->localPosition = kPodium + glm::vec3(0, kPodiumHeight * 0.5f, 0);
  auto* rimMesh = rim->AddComponent<MeshRenderer>();
  // A wider, lower ring around the same centre: it stands out 0.15 units beyond the podium and
  // runs from 0.06 to 0.24 in height, so its ends do not share a plane with the floor or the
  // podium's top, where surfaces would flicker.
  rimMesh->mesh = Mesh::Cylinder(3.35f, kPodiumHeight * 0.6f, 48);
  rimMesh->color = theme::Primary;
  rimMesh->unlit = true;

  auto cars = S_AllCars::Instance();
  const std::vector<std::string> none;
  const glm::quat facing = glm::angleAxis(glm::radians(-195.f), glm::vec3(0, 1, 0));
  // Cars gets one entry for each catalogue name, in the same order, so an index means the same car
  // in both. That is why a failed spawn is replaced by an empty object below: dropping it would
  // shift the cars after it by one. Without a catalogue the list stays empty.
  for (const std::string& name : cars ? cars->vehicle_cars : none) {
    GameObject* car = VehiclePackage::SpawnCar(name, kPodium + glm::vec3(0, kPodiumHeight + 0.05f, 0), facing);
    if (!car) car = GameObject::Create(name);  // logged; the garage still steps over it
    car->SetActive(false);
    garage->Cars.push_back(car);
  }
  // Each pair holds the address of a garage field, so the assignment in the body stores the new
  // system in the garage itself. Both are made at a height of 0.9, and the second is lowered to
  // 0.4 after the loop, so the sparks come from two heights.
  for (auto [field, name] : {std::pair{&garage->SparkParticle, "SparkParticle"}, {&garage->SparkParticleTwo, "SparkParticleTwo"}}) {
    GameObject* g = GameObject::Create(name);
    g->localPosition = kPodium + glm::vec3(0, 0.9f, 0);
    *field = g->AddComponent<ParticleSystem>();
    // The sparks start in the first of the garage's colours, so CarColors must have an entry by
    // the time this runs.
    particles::Sparks(**field, garage->CarColors[0]);
    (*field)->playOnAwake = false;
  }
  garage->SparkParticleTwo->gameObject()->localPosition.y = 0.4f;

  GameObject* camera = GameObject::Create("MenuCamera");
  camera->tag = "MainCamera";
  camera->AddComponent<Camera>()->fieldOfView = 50.f;
  auto* orbit = camera->AddComponent<OrbitCamera>();
  orbit->target = podium;
  orbit->yaw = 210.f;
  orbit->distance = 8.f;
  garage->WatchShowroomCamera(*orbit);
}

void BuildGarage(GaragePanel* garage, GameObject* canvas) {
  garage->panel = ui::MakeRect(canvas, "GaragePanel");  // not its field's name: the back stack looks for this one
  RectOf(garage->panel)->Stretch();
  GameObject* card = ui::MakePanel(garage->panel, "CarCard");
  Place(card, {0.f, 1.f}, {340, 250}, {16, -104});
  SC_MAKE(garage, CarsName, LabelAt, card, "", TextStyle::Heading, ui::anchors::TopLeft, {300, 48}, {24, -18},
          ui::HAlign::Left);
  garage->SpeedFilledImage = Bar(card, "SpeedFilledImage", "Speed", -84);
  garage->HandlingFilledImage = Bar(card, "HandlingFilledImage", "Handling", -124);
  garage->BrakeFilledImage = Bar(card, "BrakeFilledImage", "Brake", -164);
  garage->GripFilledImage = Bar(card, "GripFilledImage", "Grip", -204);

  SC_MAKE(garage, PreviousButton, [](GameObject* p, const char* n) { return ui::MakeIconButton(p, n, "chevron_left")->gameObject(); },
          garage->panel);
  Place(garage->PreviousButton, {0.f, 0.5f}, {80, 80}, {40, -70});
  SC_MAKE(garage, NextButton, [](GameObject* p, const char* n) { return ui::MakeIconButton(p, n, "chevron_right")->gameObject(); },
          garage->panel);
  Place(garage->NextButton, {1.f, 0.5f}, {80, 80}, {-40, -70});
  garage->PreviousButton->GetComponent<ui::Button>()->onClick.AddSceneListener(*garage, &GaragePanel::PreviousCar);
  garage->NextButton->GetComponent<ui::Button>()->onClick.AddSceneListener(*garage, &GaragePanel::NextCar);

  SC_MAKE(garage, PlayButton, [](GameObject* p, const char* n) { return ui::MakeButton(p, n, "PLAY")->gameObject(); }, garage->panel);
  Place(garage->PlayButton, {0.5f, 0.f}, {300, 80}, {0, 40});
  garage->PlayButton->GetComponent<ui::Button>()->onClick.AddSceneListener(*garage, &GaragePanel::Play);
  garage->PlayButton->AddComponent<TouchAudioName>()->name = "PlayCar";
  SC_MAKE(garage, BuyCarButton, [](GameObject* p, const char* n) { return ui::MakeButton(p, n, "BUY")->gameObject(); }, garage->panel);
  // In the same spot as PLAY, so the two are alternatives: PLAY is the one left active here, and
  // showing BUY means hiding it.
  Place(garage->BuyCarButton, {0.5f, 0.f}, {360, 80}, {0, 40});
  // The button's own label is moved aside for the price. Across the 360-unit button the label
  // takes 26 to 116, the coin 128 to 172 and the price 172 to 332, aligned right so that long and
  // short prices end at the same edge.
  Place(garage->BuyCarButton->Find("Label"), {0.f, 0.5f}, {90, 56}, {26, 0});
  ui::Image* coin = ui::MakeImage(garage->BuyCarButton, "Coin", "coin");
  coin->raycastTarget = false;
  Place(coin, {0.f, 0.5f}, {44, 44}, {128, 0});
  SC_MAKE(garage, carPriceText, ui::MakeText, garage->BuyCarButton, "", TextStyle::Number);
  garage->carPriceText->raycastTarget = false;
  Place(garage->carPriceText, {1.f, 0.5f}, {160, 56}, {-28, 0});
  garage->carPriceText->hAlign = ui::HAlign::Right;
  garage->BuyCarButton->GetComponent<ui::Button>()->onClick.AddSceneListener(*garage, &GaragePanel::BuyCar);
  garage->BuyCarButton->SetActive(false);
  ui::FocusFirst(garage->panel, {garage->PlayButton->GetComponent<ui::Button>(), garage->BuyCarButton->GetComponent<ui::Button>()});
  garage->panel->SetActive(false);
}

void BuildLevels(LevelsPanel* levels, GameObject* canvas) {
  // Two grids are built in the same place, the campaign's and the player's own, to be shown one at
  // a time. LevelsPanel gets both views and their contents; no tile is made here.
  levels->Panel = ui::MakeBackdrop(canvas, "LevelsPanel");  // "Panel" is the menu's root
  // Under the corner buttons at any width.
  LabelAt(levels->Panel, "LevelsTitle", "SELECT LEVEL", TextStyle::Title, ui::anchors::Top, {600, 70}, {0, -104});
  // The campaign and the player's own levels, one tab each.
  auto tab = [levels](GameObject* parent, const char* name, const char* label, float x, void (LevelsPanel::*show)()) {
    ui::Button* b = ui::MakeButton(parent, name, label, ButtonKind::Secondary);
    Place(b, {0.5f, 1.f}, {220, 52}, {x, -176});
    b->onClick.AddSceneListener(*levels, show);
    return b->gameObject();
  };
  SC_MAKE(levels, CampaignTab, tab, levels->Panel, "CAMPAIGN", -120.f, &LevelsPanel::ShowCampaign);
  // The highlight matches the grid that starts visible; the other one is hidden below.
  levels->CampaignTab->GetComponent<ui::Button>()->colors.normalColor = theme::Primary;
  SC_MAKE(levels, MyLevelsTab, tab, levels->Panel, "MY LEVELS", 120.f, &LevelsPanel::ShowMyLevels);
  auto grid = [](GameObject* parent, const char* name) {
    ui::ScrollRect* scroll = ui::MakeScrollView(parent, name);
    ui::RectTransform* rt = RectOf(scroll);
    rt->SetAnchors({0.f, 0.5f}, {1.f, 0.5f});
    // The anchors stretch the view across the panel, and -200 takes 100 units off each side for
    // the page buttons: 1080 remain on a 1280-unit panel. The height is two 180-unit tiles plus 20
    // units for each row.
    rt->sizeDelta = {-200.f, 2 * kTile + 40.f};
    rt->anchoredPosition = {0, -76};
    scroll->gameObject()->AddComponent<WholeColumns>();
    return scroll;
  };
  ui::ScrollRect* scroll = grid(levels->Panel, "LevelsScroll");
  levels->campaignScroll = scroll->gameObject();
  levels->content = scroll->content.get();
  ui::ScrollRect* mine = grid(levels->Panel, "MyLevelsScroll");
  levels->myLevelsScroll = mine->gameObject();
  levels->myLevelsContent = mine->content.get();
  // Made inside the scroll view, not the panel, so that it disappears with its tab.
  SC_MAKE(levels, MyLevelsEmptyText, ui::MakeText, levels->myLevelsScroll,
          "No levels of your own yet: press CREATE on the main menu to build one", TextStyle::Body);
  Place(levels->MyLevelsEmptyText, {0.5f, 0.5f}, {900, 40});
  levels->myLevelsScroll->SetActive(false);
  levels->scroll = scroll;
  // Beside the grid, level with its middle, and the dots under it.
  auto pageButton = [](GameObject* p, const char* n, const char* icon) { return ui::MakeIconButton(p, n, icon)->gameObject(); };
  SC_MAKE(levels, PageLeftButton, pageButton, levels->Panel, "chevron_left");
  Place(levels->PageLeftButton, {0.f, 0.5f}, glm::vec2(theme::kIconButtonSize), {14, -76});
  levels->PageLeftButton->GetComponent<ui::Button>()->onClick.AddSceneListener(*levels, &LevelsPanel::PageLeft);
  SC_MAKE(levels, PageRightButton, pageButton, levels->Panel, "chevron_right");
  Place(levels->PageRightButton, {1.f, 0.5f}, glm::vec2(theme::kIconButtonSize), {-14, -76});
  levels->PageRightButton->GetComponent<ui::Button>()->onClick.AddSceneListener(*levels, &LevelsPanel::PageRight);
  SC_MAKE(levels, PageDots, ui::MakeRow, levels->Panel, 14.f);
  levels->PageDots->fit = true;
  // The grid's lower edge is at -76 - 200 = -276 from the panel's middle and the dots are centred
  // at -300, which leaves 15 units above the 18-unit row.
  Place(levels->PageDots, {0.5f, 0.5f}, {18, 18}, {0, -76 - kTile - 44});
  levels->ClearedLevelSprite = "level_button_cleared";
  levels->NewLevelSprite = "level_button";
  levels->levelButtonNewColor = theme::Text;
  levels->levelButtonClearedColor = theme::Text;  // on the green cleared tile
  levels->Panel->SetActive(false);
}

}  // namespace

// Registers a maker for each template name; the two level templates share MakeLevelButton and
// differ in the row it is told. Without the level catalogue the function returns before
// registering anything.
void RegisterLevelButtonTemplates() {
  auto levels = S_AllLevels::Instance();
  if (!levels) return;
  RegisterTemplate({levels->levelButtonTemplate, [](GameObject* parent) { return MakeLevelButton(parent, true); }});
  RegisterTemplate({levels->levelButtonTemplate2, [](GameObject* parent) { return MakeLevelButton(parent, false); }});
  RegisterTemplate({LevelsPanel::kMyLevelTemplate, MakeMyLevelButton});
}

void BuildMainMenuScene(SceneBuild& b) {
  RegisterLevelButtonTemplates();
  GameObject* root = GameObject::Create("MainMenu");
  GameObject* canvas = ui::MakeCanvas("MenuCanvas", 0)->gameObject();
  root->AddComponent<BackStack>();
  // The components are added before the buttons, because the listeners take references to them.
  // Their object is not under the canvas, so hiding a panel leaves them running.
  auto* garage = root->AddComponent<GaragePanel>();
  auto* levels = root->AddComponent<LevelsPanel>();
  BuildShowroom(garage);

  auto* menu = root->AddComponent<MainMenu>();
  SC_MAKE(menu, Panel, ui::MakeRect, canvas);
  RectOf(menu->Panel)->Stretch();
  // Under the corner buttons at any width.
  LabelAt(menu->Panel, "Title", "STUNT CAR", TextStyle::Title, ui::anchors::Top, {900, 100}, {0, -100})->fontSize = 72;
  ui::Button* play = ui::MakeButton(menu->Panel, "LevelsButton", "PLAY", ButtonKind::Primary);
  Place(play, {0.5f, 0.f}, {320, 80}, {0, 60});
  play->onClick.AddSceneListener(*levels, &LevelsPanel::OpenPanel);
  play->gameObject()->AddComponent<TouchAudioName>()->name = "Play";
  ui::Button* create = ui::MakeButton(menu->Panel, "CreateButton", "CREATE", ButtonKind::Secondary);
  Place(create, {0.5f, 0.f}, {240, 80}, {300, 60});
  create->onClick.AddSceneListener(*menu, &MainMenu::CreateLevel);
  ui::FocusFirst(menu->Panel, {play});
  menu->Panel->SetActive(false);

  BuildLevels(levels, canvas);
  BuildGarage(garage, canvas);
  // The four builders share one signature, and their returned panels are not needed here. They
  // must run before the back button is listed with StorePanel below, which looks the store up
  // under the canvas.
  for (auto build : {BuildStorePanel, BuildSettingsPanel, BuildPrivacyPanel, BuildMoreGamesPanel}) build(canvas);

  // Top left: the back button, with its back and quit pictures.
  SC_MAKE(menu, quitbtn, ui::MakeRect, canvas);
  Place(menu->quitbtn, {0.f, 1.f}, {72, 72}, {16, -16});
  ui::Button* back = ui::MakeIconButton(menu->quitbtn, "BackButton", "");
  RectOf(back)->Stretch();
  // The icon button's own picture is switched off, as the back and cross pictures made below take
  // its place. They share one spot in the middle, as alternatives.
  back->gameObject()->Find("Icon")->SetActive(false);
  back->cancel = true;
  back->onClick.AddSceneListener(*menu, &MainMenu::GoBack);
  menu->BackButton = back->gameObject();
  // The path must match the holder's and the panel's names in BuildStorePanel.
  ui::FocusFirst(canvas->Find("Store/StorePanel"), {back});  // after the cars the player can buy
  auto picture = [](GameObject* parent, const char* name, const char* sprite) { return Icon(parent, name, sprite)->gameObject(); };
  SC_MAKE(menu, BackImage, picture, menu->BackButton, "back");
  SC_MAKE(menu, QuitImage, picture, menu->BackButton, "cross");

  // The quit confirmation over everything else.
  SC_MAKE(menu, QuitPanel, ui::MakeBackdrop, canvas);
  menu->QuitPanel->AddComponent<Modal>();
  GameObject* window = ui::MakePanel(menu->QuitPanel.get(), "QuitWindow");
  Place(window, {0.5f, 0.5f}, {600, 300});
  LabelAt(window, "QuitText", "Leave the game?", TextStyle::Heading, ui::anchors::Top, {540, 60}, {0, -50});
  ui::Button* stay =
      ButtonAt(window, "QuitCancelButton", "NO", ButtonKind::Secondary, ui::anchors::Bottom, {-125, 40}, 220);
  stay->cancel = true;
  // The panel is read through `menu` when the button is pressed; `menu` is captured by value,
  // since this function has returned by then.
  stay->onClick.AddSceneListener([menu] { menu->QuitPanel->SetActive(false); });
  ButtonAt(window, "QuitConfirmButton", "YES", ButtonKind::Primary, ui::anchors::Bottom, {125, 40}, 220)
      ->onClick.AddSceneListener(*menu, &MainMenu::QuitTheGame);
  // NO is the one listed, so that confirming by reflex keeps the player in the game.
  ui::FocusFirst(menu->QuitPanel.get(), {stay});
  menu->QuitPanel->SetActive(false);

  // The car just given to try, with a party of sparks and a cheer.
  SC_MAKE(menu, TryNewCarPanel, ui::MakeRect, canvas);
  RectOf(menu->TryNewCarPanel)->Stretch();
  GameObject* offer = ui::MakePanel(menu->TryNewCarPanel, "TryNewCarWindow");
  Place(offer, {0.5f, 0.f}, {620, 220}, {0, 24});
  LabelAt(offer, "TryNewCarText", "A new car to try: drive it now!", TextStyle::Heading, ui::anchors::Top, {580, 60},
          {0, -30});
  ui::Button* tryIt = ButtonAt(offer, "TryNewCarButton", "TRY IT", ButtonKind::Primary, ui::anchors::Bottom, {0, 32});
  tryIt->onClick.AddSceneListener(*menu, &MainMenu::TryNewCar);
  ui::FocusFirst(menu->TryNewCarPanel, {tryIt});
  ui::Button* cross = ui::MakeIconButton(menu->TryNewCarPanel, "CrossButton", "cross");
  Place(cross, {1.f, 1.f}, {72, 72}, {-16, -110});
  cross->cancel = true;
  cross->onClick.AddSceneListener(*menu, &MainMenu::CloseTryNewCarPanel);
  menu->CrossButton = cross->gameObject();
  // Hidden on its own, apart from the panel: showing the panel does not bring the cross back until
  // the cross is activated too.
  menu->CrossButton->SetActive(false);
  menu->TryNewCarPanel->SetActive(false);

  // These objects stand in the world, not on the canvas: the maker takes a parent to fit SC_MAKE
  // and ignores it.
  auto scenery = [](GameObject*, const char* name) { return GameObject::Create(name); };
  SC_MAKE(menu, particles, scenery, nullptr);
  menu->particles->localPosition = kPodium + glm::vec3(0, 2.5f, 0);
  particles::Confetti(*menu->particles->AddComponent<ParticleSystem>());
  SC_MAKE(menu, ParticlesAudio, scenery, nullptr);
  auto* cheer = menu->ParticlesAudio->AddComponent<AudioSource>();
  cheer->clip = AudioClips::Get("applause");
  // An inactive object plays no sound, so the applause waits until this one is activated.
  menu->ParticlesAudio->SetActive(false);
}

}  // namespace sc
