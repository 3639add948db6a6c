/*
 * Builds four menu dialogs: car store, settings, privacy policy and more games. Each builder makes
 * a holder that fills its parent, adds the dialog's component to it and puts the animated panel
 * beneath it. The component gets the panel in its Panel field but stays on the holder, so hiding
 * the panel does not switch the component off. Widgets go into the window that WindowOf finds in
 * the panel, and their events call the component. Callers get the panel back, not the holder.
 */
#include "scenes/menu_panels.h"

#include "menus/more_games_panel.h"
#include "menus/privacy_policy.h"
#include "menus/settings_panel.h"
#include "menus/store_panel.h"
#include "menus/ui_animation.h"
#include "platform/anim/animator.h"
#include "scenes/settings_sections.h"
#include "scenes/ui_kit.h"
#include "state/catalogue.h"

#include <algorithm>

namespace sc {
namespace {

using ui::ButtonKind;
using ui::Place;
using ui::RectOf;
using ui::TextStyle;

// Where the store's cards sit in its scrolling card list: three in view, the rest a scroll away.
constexpr glm::vec2 kCardSize{250.f, 380.f};
// The 250-unit card plus a 20-unit gap. After the 20-unit margin the third card ends at 20 + 2 *
// 270 + 250 = 810, just inside the 816-unit list.
constexpr float kCardStep = 270.f;
constexpr float kCardMargin = 20.f;

// Windows hang under the top row of buttons (back, cash, settings, privacy). The tallest
// (600) ends 8 units above the bottom of a 720-unit-high canvas, and none is wider than 880,
// so they clear the bottom-left corner buttons sideways on the 1280-unit-wide one.
constexpr float kWindowTop = -112.f;

// An object as large as its parent, to carry a dialog's component. Its name is also part of the
// path a panel is looked up by, such as Store/StorePanel in the main menu.
GameObject* Holder(GameObject* parent, const char* name) {
  GameObject* g = ui::MakeRect(parent, name);
  RectOf(g)->Stretch();
  return g;
}

// A panel under the top row of buttons that slides and fades in each time it is shown, once the
// loading screen is gone.
GameObject* MenuPanel(GameObject* holder, const char* name, const char* title, glm::vec2 size) {
  GameObject* panel = ModalPanel(holder, name, title, size, ui::anchors::Top, {0.f, kWindowTop});
  // The animator first, so that it has taken its default pose when the trigger comes.
  auto* animator = panel->AddComponent<Animator>(AnimatorController::Load("menu_panel"));
  auto* animated = panel->AddComponent<AnimatedObject>();
  animated->playOnEnable = true;
  animated->animator = animator;
  animated->trigger = "Open";
  return panel;
}

// The store's one tab: a pill with a cart that turns green while its list is selected.
ui::Toggle* CarsTab(GameObject* parent, const char* name) {
  GameObject* g = ui::MakeRect(parent, name);
  auto* pill = g->AddComponent<ui::Image>();
  pill->sprite = "button_pill";
  pill->type = ui::ImageType::Sliced;
  pill->color = ui::theme::Secondary;
  auto* tab = g->AddComponent<ui::Toggle>();
  tab->SetTargetGraphic(pill);
  ui::Image* icon = ui::MakeImage(g, "Icon", "cart");
  icon->raycastTarget = false;
  icon->preserveAspect = true;
  Place(icon, {0.f, 0.5f}, glm::vec2(ui::theme::kIconSize), {22.f, 0.f});
  auto* tint = icon->gameObject()->AddComponent<ColorChanger>();
  ui::Text* label = ui::MakeText(g, "Label", "Cars", TextStyle::Button);
  Place(label, {1.f, 0.5f}, {110.f, 50.f}, {-24.f, 0.f});
  // Both calls are made for their effect on the cart. SetIsOnWithoutNotify passes this listener
  // by, which is why BuildStorePanel colours the cart itself when it selects the tab.
  tab->onValueChanged.AddSceneListener([tint](bool on) { on ? tint->ChangeColor() : tint->SetDefaultColor(); });
  return tab;
}

// A settings tab over its section: a pill drawn in the primary colour while its section shows.
// The first one made starts on.
void SectionTab(ui::ToggleGroup* tabs, const char* name, const char* text, glm::vec2 xAndWidth, GameObject* section) {
  GameObject* g = ui::MakeRect(tabs->gameObject(), name);
  // `xAndWidth` packs two numbers: x is the left edge within the row of tabs, y the width.
  Place(g, {0.f, 0.5f}, {xAndWidth.y, 56.f}, {xAndWidth.x, 0.f});
  auto* pill = g->AddComponent<ui::Image>();
  pill->sprite = "button_pill";
  pill->type = ui::ImageType::Sliced;
  pill->color = ui::theme::Secondary;
  ui::Image* on = ui::MakeImage(g, "Selected", "button_pill", ui::theme::Primary);
  on->type = ui::ImageType::Sliced;
  on->raycastTarget = false;
  RectOf(on)->Stretch();
  ui::Text* label = ui::MakeText(g, "Label", text, TextStyle::Button);
  RectOf(label)->Stretch();
  auto* tab = g->AddComponent<ui::Toggle>();
  tab->SetTargetGraphic(pill);
  tab->graphic = on->gameObject();
  // Asked before this tab joins the group, so the answer is about the earlier ones. Sound finds
  // none on and starts selected; Display and Controls find Sound on and start off. The state is
  // set without a notification, so the section is shown or hidden by hand to match. On a later
  // press the group turns the old tab off, and that tab's own listener hides its section.
  bool first = !tabs->AnyTogglesOn();
  tab->SetIsOnWithoutNotify(first);
  tab->SetGroup(tabs);
  section->SetActive(first);
  tab->onValueChanged.AddSceneListener([section](bool shown) { section->SetActive(shown); });
}

// `id` is the car's index in the catalogue and `slot` its place in the list. Car 0 has no card, so
// car 2 is in slot 1, with its left edge at 20 + 270 = 290.
CarBuyButton* MakeCard(GameObject* list, int id, const std::string& carName, int slot) {
  GameObject* g = ui::MakeRect(list, "CarCard" + std::to_string(id));
  Place(g, {0.f, 0.5f}, kCardSize, {kCardMargin + kCardStep * static_cast<float>(slot), 0.f});
  auto* back = g->AddComponent<ui::Image>();
  back->sprite = "panel";
  back->type = ui::ImageType::Sliced;
  back->color = ui::theme::Rgba(palette::Secondary);
  // The whole card is the button. The BUY pill further down is a picture that lets touches
  // through, so pressing it presses the card.
  auto* button = g->AddComponent<ui::Button>();
  button->colors.pressedColor = {0.8f, 0.8f, 0.8f, 1.f};

  auto* card = g->AddComponent<CarBuyButton>();
  card->id = id;
  SC_MAKE(card, image, ui::MakeImage, g);
  card->image->preserveAspect = true;
  card->image->raycastTarget = false;
  // With 12 units free on each side, 250 - 24 = 226. The picture ends 153 below the top and the
  // name starts at 163.
  Place(card->image, {0.5f, 1.f}, {226.f, 141.f}, {0.f, -12.f});
  Place(ui::MakeText(g, "CarName", carName, TextStyle::Heading), {0.5f, 1.f}, {226.f, 48.f}, {0.f, -163.f});

  ui::Image* coin = ui::MakeImage(g, "Coin", "coin");
  coin->raycastTarget = false;
  Place(coin, {0.5f, 0.f}, {40.f, 40.f}, {-80.f, 112.f});
  SC_MAKE(card, PriceCashText, ui::MakeText, g, "", TextStyle::Number);
  card->PriceCashText->color = ui::theme::Reward;
  card->PriceCashText->hAlign = ui::HAlign::Left;
  Place(card->PriceCashText, {0.5f, 0.f}, {150.f, 48.f}, {25.f, 108.f});

  ui::Image* pill = ui::MakeImage(g, "BuyPill", "button_pill", ui::theme::Primary);
  pill->type = ui::ImageType::Sliced;
  pill->raycastTarget = false;
  Place(pill, {0.5f, 0.f}, {200.f, ui::theme::kButtonHeight}, {0.f, 24.f});
  ui::Text* buy = ui::MakeText(pill->gameObject(), "Label", "BUY", TextStyle::Button);
  RectOf(buy)->Stretch();

  button->onClick.AddSceneListener(*card, &CarBuyButton::BuyWithCash);
  return card;
}

}  // namespace

GameObject* BuildStorePanel(GameObject* parent) {
  GameObject* holder = Holder(parent, "Store");
  auto* store = holder->AddComponent<StorePanel>();
  GameObject* panel = MenuPanel(holder, "StorePanel", "CAR STORE", {880.f, 560.f});
  store->Panel = panel;
  GameObject* window = WindowOf(panel);

  SC_MAKE(store, CarsToggle, CarsTab, window);
  Place(store->CarsToggle, {0.f, 1.f}, {200.f, ui::theme::kTouchTarget}, {32.f, -26.f});
  store->CarsToggle->onValueChanged.AddSceneListener([store](bool on) {
    if (on) store->OpenCarsPanel();
  });
  ui::ScrollRect* list = ui::MakeScrollView(window, "CarsPanel");
  Place(list, {0.5f, 0.f}, {816.f, 400.f}, {0.f, 24.f});
  store->CarsPanel = list->gameObject();
  // The list reaches 24 + 400 = 424 units up, so this line sits just above it.
  SC_MAKE(store, PurchasedText, LabelAt, window, "", TextStyle::Body, {0.5f, 0.f}, {816.f, 34.f}, {0.f, 428.f});
  store->PurchasedText->color = ui::theme::Success;
  store->PurchasedText->gameObject()->SetActive(false);

  // Car 0 is everyone's. A damaged catalogue (logged with its file and field) leaves no cards.
  auto cars = S_AllCars::Instance();
  // The size is turned into an int before 1 is taken off: an empty catalogue then gives -1 and the
  // loop does not run, where the unsigned size would wrap to a huge number.
  int buyable = cars ? static_cast<int>(cars->vehicle_cars.size()) - 1 : 0;
  GameObject* content = list->content->gameObject();
  for (int i = 0; i < buyable; ++i) {
    // Slot i shows car i + 1. carDescriptions is read at that index, so it needs an entry for each
    // car in vehicle_cars.
    CarBuyButton* card = MakeCard(content, i + 1, cars->carDescriptions[i + 1].CarName, i);
    store->CarBuyButtons.push_back(card);
    // The two lists are filled together and stay parallel: one index gives a card and its
    // rectangle.
    store->CarButtonRectTransforms.push_back(RectOf(card));
  }
  // A margin at both ends, and one step a card less the gap after the last: five cards need 40 -
  // 20 + 1350 = 1370 units. With few cards or none, the width stays at the list's own 816.
  list->content->sizeDelta.x = std::max(RectOf(list)->sizeDelta.x, 2.f * kCardMargin - (kCardStep - kCardSize.x) +
                                                                        kCardStep * static_cast<float>(buyable));
  // The one list is selected from the start (its cart drawn green, as the tab's tint does).
  store->CarsToggle->SetIsOnWithoutNotify(true);
  store->CarsToggle->gameObject()->Find("Icon")->GetComponent<ui::Image>()->color = {0.f, 1.f, 0.f, 1.f};
  return panel;
}

GameObject* BuildSettingsPanel(GameObject* parent) {
  GameObject* holder = Holder(parent, "Settings");
  auto* settings = holder->AddComponent<SettingsPanel>();
  // Three sections under a row of tabs where the title would be, centred, so that they clear
  // the mission's close button and its rectangle ad at the top left.
  GameObject* panel = MenuPanel(holder, "SettingsPanel", "", {880.f, 600.f});
  settings->Panel = panel;
  GameObject* window = WindowOf(panel);
  GameObject* sound = ui::MakeRect(window, "SoundSection");
  RectOf(sound)->Stretch();
  ui::LayoutGroup* rows = SettingsRows(sound);
  // Makes a row with its label and returns the row as the parent for a control. As the call is an
  // argument of the control's maker, the label is already there and comes first in the row.
  auto labelled = [&](const char* name, const char* label, const char* text) {
    ui::LayoutGroup* row = SettingsRow(rows, name, 0, true);
    LabelAt(row->gameObject(), label, text, TextStyle::Body, ui::anchors::TopLeft, {240.f, ui::theme::kTouchTarget},
            {}, ui::HAlign::Left);
    return row->gameObject();
  };
  const glm::vec2 control{460.f, ui::theme::kTouchTarget};
  RectOf(SC_MAKE(settings, MusicSlider, ui::MakeSlider, labelled("MusicRow", "MusicLabel", "Music")))->sizeDelta =
      control;
  RectOf(SC_MAKE(settings, SFXSlider, ui::MakeSlider, labelled("SFXRow", "SFXLabel", "Sound effects")))->sizeDelta =
      control;
  SC_MAKE(settings, GhostsToggle, ui::MakeToggle, labelled("GhostsRow", "GhostsLabel", "Ghost car"),
          "Race your best run");
  RectOf(settings->GhostsToggle)->sizeDelta = control;
  settings->GhostsToggle->onValueChanged.AddSceneListener(*settings, &SettingsPanel::SetGhosts);
  LabelAt(rows->gameObject(), "SteeringLabel", "Steering", TextStyle::Heading, ui::anchors::TopLeft,
          {240.f, ui::theme::kTouchTarget}, {}, ui::HAlign::Left);

  // One exclusive group: turning a toggle on sets its mode; turning one off sets nothing, so
  // the toggles InitControls turns off never overwrite the stored mode.
  ui::LayoutGroup* row = SettingsRow(rows, "SteeringGroup", 0, true);
  auto* group = row->gameObject()->AddComponent<ui::ToggleGroup>();
  auto toggle = [&](ui::Toggle* t, void (SettingsPanel::*set)()) {
    RectOf(t)->sizeDelta = {220.f, ui::theme::kTouchTarget};
    t->SetGroup(group);
    // The setter takes no value, so it is called just for a switch to on. `settings` and `set` are
    // captured by copy because the listener outlives this function.
    t->onValueChanged.AddSceneListener([settings, set](bool on) {
      if (on) (settings->*set)();
    });
  };
  GameObject* modes = row->gameObject();
  toggle(SC_MAKE(settings, ButtonToggle, ui::MakeToggle, modes, "Buttons"), &SettingsPanel::SetButtonControls);
  toggle(SC_MAKE(settings, TiltToggle, ui::MakeToggle, modes, "Tilt"), &SettingsPanel::SetTiltControls);
  toggle(SC_MAKE(settings, SteeringToggle, ui::MakeToggle, modes, "Wheel"), &SettingsPanel::SetSteeringWheelControls);

  // Built before the tabs, since SectionTab shows or hides the section it is given at once.
  GameObject* display = BuildDisplaySection(window);
  GameObject* controls = BuildControlsSection(window);
  auto* tabs = ui::MakeRect(window, "SettingsTabs")->AddComponent<ui::ToggleGroup>();
  // The tabs fill the row exactly: 250 + 12 + 180 + 12 + 180 = 634, which gives the left edges 0,
  // 262 and 454 below.
  Place(tabs->gameObject(), {0.5f, 1.f}, {634.f, 56.f}, {0.f, -24.f});
  SectionTab(tabs, "SoundTab", "Sound & steering", {0.f, 250.f}, sound);
  SectionTab(tabs, "DisplayTab", "Display", {262.f, 180.f}, display);
  SectionTab(tabs, "ControlsTab", "Controls", {454.f, 180.f}, controls);
  // SectionTab returns nothing, so the first tab is found by its path, which must follow the names
  // given above.
  ui::FocusFirst(panel, {window->Find("SettingsTabs/SoundTab")->GetComponent<ui::Toggle>()});
  return panel;
}

GameObject* BuildPrivacyPanel(GameObject* parent) {
  GameObject* holder = Holder(parent, "Privacy");
  auto* privacy = holder->AddComponent<PrivacyPolicy>();
  GameObject* panel = MenuPanel(holder, "PrivacyPanel", "PRIVACY POLICY", {780.f, 500.f});
  privacy->Panel = panel;
  GameObject* window = WindowOf(panel);
  ui::Image* shield = ui::MakeImage(window, "Shield", "shield", ui::theme::Primary);
  shield->preserveAspect = true;
  Place(shield, {0.5f, 1.f}, {88.f, 88.f}, {0.f, -104.f});
  LabelAt(window, "Message",
          "Stunt Car keeps your progress, cash and settings on this device. Please read our privacy policy and "
          "accept it to play.",
          TextStyle::Body, ui::anchors::Centre, {660.f, 110.f}, {0.f, -20.f})
      ->wrap = true;
  ButtonAt(window, "ReadMoreButton", "Read more", ButtonKind::Secondary, {0.5f, 0.f}, {-160.f, 40.f})
      ->onClick.AddSceneListener(*privacy, &PrivacyPolicy::ReadMore);
  ui::Button* accept =
      ButtonAt(window, "PrivacyAcceptButton", "Accept", ButtonKind::Primary, {0.5f, 0.f}, {160.f, 40.f});
  accept->onClick.AddSceneListener(*privacy, &PrivacyPolicy::Accept);
  ui::FocusFirst(panel, {accept});
  ui::Text* step = SC_MAKE(privacy, StepCaption, LabelAt, window, "2 of 2", TextStyle::Body, {1.f, 1.f},
                           {140.f, 30.f}, {-92.f, -24.f}, ui::HAlign::Right);
  step->color = ui::theme::TextSecondary;
  privacy->StepCaption->SetActive(false);
  return panel;
}

GameObject* BuildMoreGamesPanel(GameObject* parent) {
  GameObject* holder = Holder(parent, "MoreGames");
  auto* more = holder->AddComponent<MoreGamesPanel>();
  GameObject* panel = MenuPanel(holder, "MoreGamesPanel", "MORE GAMES", {720.f, 460.f});
  more->Panel = panel;
  GameObject* window = WindowOf(panel);
  ui::Image* picture = ui::MakeImage(window, "Gamepad", "gamepad", ui::theme::Primary);
  picture->preserveAspect = true;
  Place(picture, {0.5f, 1.f}, {88.f, 88.f}, {0.f, -104.f});
  LabelAt(window, "Message", "Like Stunt Car? Find more of our games on our page.", TextStyle::Body,
          ui::anchors::Centre, {600.f, 110.f}, {0.f, -14.f})
      ->wrap = true;
  ui::Button* close =
      ButtonAt(window, "MoreGamesCloseButton", "Close", ButtonKind::Secondary, {0.5f, 0.f}, {-160.f, 40.f});
  close->onClick.AddSceneListener(*more, &MoreGamesPanel::Close);
  // Close is listed, not the button that opens the link, so that a stray confirm does not leave
  // the game.
  ui::FocusFirst(panel, {close});
  ButtonAt(window, "MoreGamesGoButton", "Let's go", ButtonKind::Primary, {0.5f, 0.f}, {160.f, 40.f})
      ->onClick.AddSceneListener(*more, &MoreGamesPanel::OpenLink);
  return panel;
}

}  // namespace sc
