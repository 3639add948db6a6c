/*
 * Builds a screen that shows the widget kit, lit meshes, an animated panel and particles side by
 * side. The world and its camera come first, then the canvas with panels at fixed places, worked
 * out so that they keep clear of each other on a 1280 by 720 screen. The buttons get no listeners
 * and the texts, stars and fill amounts are fixed samples. The particle systems are created during
 * the build but advanced only in the step it queues.
 */
#include "scenes/gallery.h"

#include "art/theme.h"
#include "platform/anim/animator.h"
#include "platform/particles/presets.h"
#include "platform/render/components.h"
#include "platform/vehicle/car_template.h"
#include "scenes/ui_kit.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace sc {
namespace {

using ui::TextStyle;
namespace theme = ui::theme;

using ui::RectOf;

// Boxes are placed by their top-left corner in the parent, y measured down from its top, as a
// layout reads on screen.
using ui::anchors::TopLeft;

// The left column: texts in every style, the buttons, a toggle group, a slider and the fills.
void BuildWidgetsPanel(GameObject* canvas) {
  GameObject* panel = ui::MakePanel(canvas, "WidgetsPanel");
  ui::Place(panel, TopLeft, {496, 696}, {12, -12});

  // Two equal columns with equal spaces: the left one ends at 28 + 206 = 234, the right one starts
  // 28 further at 262 and ends at 468, 28 short of the panel's 496.
  constexpr float kLeft = 28, kRight = 262, kColumn = 206;
  LabelAt(panel, "TitleText", "Gallery", TextStyle::Title, TopLeft, {440, 62}, {kLeft, -18}, ui::HAlign::Left);
  LabelAt(panel, "HeadingText", "Heading", TextStyle::Heading, TopLeft, {kColumn, 44}, {kLeft, -86}, ui::HAlign::Left);
  LabelAt(panel, "NumberText", "01:23.45", TextStyle::Number, TopLeft, {kColumn, 44}, {kRight, -86}, ui::HAlign::Left);
  LabelAt(panel, "BodyText", "Body text", TextStyle::Body, TopLeft, {kColumn, 36}, {kLeft, -132}, ui::HAlign::Left);
  LabelAt(panel, "ButtonStyleText", "Button text", TextStyle::Button, TopLeft, {kColumn, 36}, {kRight, -132},
          ui::HAlign::Left);
  LabelAt(panel, "SmallText", "Small text, the secondary colour", TextStyle::Small, TopLeft, {440, 30}, {kLeft, -170},
          ui::HAlign::Left);

  ui::Button* play = ui::MakeButton(panel, "PrimaryButton", "Play", ui::ButtonKind::Primary);
  ui::Place(play, TopLeft, {kColumn, theme::kButtonHeight}, {kLeft, -214});
  ui::Button* back = ui::MakeButton(panel, "SecondaryButton", "Back", ui::ButtonKind::Secondary);
  ui::Place(back, TopLeft, {kColumn, theme::kButtonHeight}, {kRight, -214});
  ui::Button* buy = ui::MakeButton(panel, "DisabledButton", "Buy", ui::ButtonKind::Primary);
  buy->interactable = false;
  ui::Place(buy, TopLeft, {kColumn, theme::kButtonHeight}, {kLeft, -296});
  ui::Button* settings = ui::MakeIconButton(panel, "SettingsButton", "gear", ui::ButtonKind::Secondary);
  ui::Place(settings, TopLeft, glm::vec2(theme::kIconButtonSize), {kRight, -292});
  ui::Button* resume = ui::MakeIconButton(panel, "ResumeButton", "play", ui::ButtonKind::Primary);
  ui::Place(resume, TopLeft, glm::vec2(theme::kIconButtonSize), {kRight + 90, -292});

  ui::LayoutGroup* steering = ui::MakeRow(panel, "SteeringGroup", 4);
  ui::Place(steering, TopLeft, {464, theme::kTouchTarget}, {16, -380});
  auto* group = steering->gameObject()->AddComponent<ui::ToggleGroup>();
  const char* modes[] = {"Tilt", "Wheel", "Pad"};
  for (int i = 0; i < 3; ++i) {
    ui::Toggle* t = ui::MakeToggle(steering->gameObject(), std::string(modes[i]) + "Toggle", modes[i], i == 0);
    // Three toggles of 148 take 444 of the row's 464; the rest is left for the spacing.
    RectOf(t)->sizeDelta = {148, theme::kTouchTarget};
    t->SetGroup(group);
  }

  LabelAt(panel, "MusicLabel", "Music", TextStyle::Small, TopLeft, {200, 28}, {kLeft, -456}, ui::HAlign::Left);
  ui::Slider* music = ui::MakeSlider(panel, "MusicSlider", 0.65f);
  ui::Place(music, TopLeft, {440, theme::kTouchTarget}, {kLeft, -478});

  LabelAt(panel, "BoostLabel", "Boost", TextStyle::Small, TopLeft, {200, 28}, {kLeft, -566}, ui::HAlign::Left);
  ui::Image* track = ui::MakeImage(panel, "BoostTrack", "", theme::Secondary);
  ui::Place(track, TopLeft, {206, 18}, {kLeft, -604});
  // The fill is a child stretched over the track, and fillAmount decides how much of it is drawn:
  // 0.6 of 206 is about 124.
  ui::Image* boost = ui::MakeImage(track->gameObject(), "BoostFill", "", theme::Success);
  boost->type = ui::ImageType::Filled;
  boost->fillMethod = ui::FillMethod::Horizontal;
  boost->fillAmount = 0.6f;
  RectOf(boost)->Stretch();

  ui::Image* ring = ui::MakeImage(panel, "RespawnRing", "ring", theme::Primary);
  ring->type = ui::ImageType::Filled;
  // The ring is drawn as an arc: 0.7 of a full turn is 252 degrees.
  ring->fillMethod = ui::FillMethod::Radial360;
  ring->fillAmount = 0.7f;
  ui::Place(ring, TopLeft, {104, 104}, {kRight, -560});
  RectOf(ui::MakeText(ring->gameObject(), "RespawnSeconds", "7", TextStyle::Number))->Stretch();

  ui::Image* countdown = ui::MakeImage(panel, "CountdownImage", "countdown_3");
  countdown->preserveAspect = true;
  ui::Place(countdown, TopLeft, {104, 104}, {kRight + 114, -560});
}

// The level grid's tiles in a scroll view: cleared ones with their stars, the next one
// open, the rest locked.
void BuildLevelsPanel(GameObject* canvas) {
  GameObject* panel = ui::MakePanel(canvas, "LevelsPanel");
  // Anchored bottom right: on a 1280-wide screen the panel starts at 520, 12 past the widgets
  // panel's right edge at 508.
  RectOf(panel)->Place({1.f, 0.f}, {748, 178}, {-12, 12});
  ui::ScrollRect* scroll = ui::MakeScrollView(panel, "LevelsScroll");
  RectOf(scroll)->Place({0.5f, 0.5f}, {716, 150});

  const int stars[] = {3, 2, 3, 1};
  constexpr int kTiles = 12, kCleared = 4;
  constexpr float kPitch = 118;
  // A 104-wide tile plus a 14 gap makes the pitch of 118. Twelve tiles and one more gap give 1430,
  // about twice the 716 on show, so the row has something to scroll.
  scroll->content->sizeDelta.x = kTiles * kPitch + 14;
  for (int i = 0; i < kTiles; ++i) {
    // Index kCleared is the one open tile: below it tiles are cleared, above it locked. With 4
    // cleared, Level5 is open.
    const char* sprite = i < kCleared ? "level_button_cleared" : i == kCleared ? "level_button" : "level_button_locked";
    ui::Image* tile = ui::MakeImage(scroll->content->gameObject(), "Level" + std::to_string(i + 1), sprite);
    ui::Place(tile, TopLeft, {104, 104}, {14 + kPitch * static_cast<float>(i), -6});
    if (i > kCleared) continue;  // a locked tile shows its lock, no number
    ui::Text* number = ui::MakeText(tile->gameObject(), "Number", std::to_string(i + 1), TextStyle::Heading);
    RectOf(number)->Stretch();
    for (int s = 0; s < 3; ++s) {
      // The index test comes first because stars has entries for the cleared tiles only: for the
      // open tile, i = 4, stars[i] would read past the end. That tile shows three empty stars.
      bool earned = i < kCleared && s < stars[i];
      ui::Image* star = ui::MakeImage(tile->gameObject(), "Star" + std::to_string(s + 1), earned ? "star" : "star_empty",
                                      earned ? theme::White : theme::TextSecondary);
      star->raycastTarget = false;
      RectOf(star)->Place({0.5f, 0.f}, {26, 26}, {28.f * static_cast<float>(s - 1), -32});
    }
  }
}

// Top right: the cash chip and the four car cards.
void BuildCarColumn(GameObject* canvas) {
  ui::Image* chip = ui::MakeImage(canvas, "CashChip", "button_pill", theme::Rgba(palette::Panel));
  chip->type = ui::ImageType::Sliced;
  RectOf(chip)->Place({1.f, 1.f}, {176, 56}, {-12, -12});
  ui::Image* coin = ui::MakeImage(chip->gameObject(), "Coin", "coin");
  RectOf(coin)->Place({0.f, 0.5f}, {40, 40}, {10, 0});
  ui::Text* cash = ui::MakeText(chip->gameObject(), "cashText", "12,500", TextStyle::Number);
  cash->color = theme::Reward;
  cash->hAlign = ui::HAlign::Left;
  RectOf(cash)->Place({0.f, 0.5f}, {116, 48}, {58, 0});

  for (int i = 0; i < 4; ++i) {
    ui::Image* card = ui::MakeImage(canvas, "CarCard" + std::to_string(i), "car_card_" + std::to_string(i));
    card->preserveAspect = true;
    // Cards are 100 high with 8 between them. The last starts at -408 and ends 508 down, above the
    // levels panel, whose top is at 530 on a 720-high screen.
    RectOf(card)->Place({1.f, 1.f}, {160, 100}, {-12, -84.f - 108.f * static_cast<float>(i)});
  }
}

// Slides in from above once, then pulses for as long as the scene runs.
void BuildAnimatedPanel(GameObject* canvas) {
  GameObject* panel = ui::MakePanel(canvas, "AnimatedPanel");
  // Sits 12 above the levels panel, whose top is 190 up, with its left edge 12 in from that
  // panel's.
  RectOf(panel)->Place({0.f, 0.f}, {380, 84}, {532, 202});
  panel->AddComponent<ui::CanvasGroup>();
  ui::Image* star = ui::MakeImage(panel, "Star", "star");
  RectOf(star)->Place({0.f, 0.5f}, {52, 52}, {24, 0});
  ui::Text* text = ui::MakeText(panel, "AnimatedText", "Animated panel", TextStyle::Heading);
  text->hAlign = ui::HAlign::Left;
  RectOf(text)->Place({0.f, 0.5f}, {260, 48}, {104, 0});
  panel->AddComponent<Animator>(AnimatorController::Load("gallery_panel"));
}

// Turns a direction into yaw about y and pitch about x, with no roll; +z is the unrotated
// direction. The minus in asin is there because a positive turn about x tips +z downward. The
// direction may have any length except zero, which can't be normalised.
glm::quat LookAlong(glm::vec3 dir) {
  dir = glm::normalize(dir);
  return glm::angleAxis(std::atan2(dir.x, dir.z), glm::vec3(0, 1, 0)) *
         glm::angleAxis(std::asin(-dir.y), glm::vec3(1, 0, 0));
}

MeshRenderer* Piece(const char* name, std::shared_ptr<Mesh> mesh, glm::vec3 at, glm::vec4 color,
                    std::string pattern = "", glm::vec3 scale = glm::vec3(1.f)) {
  GameObject* g = GameObject::Create(name);
  g->localPosition = at;
  g->localScale = scale;
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->color = color;
  r->pattern = std::move(pattern);
  return r;
}

// The world sits right of the widgets column: the camera aims to the left of it.
void BuildWorld() {
  MakeEnvironment("day");
  // One unit cube serves the kerbs and the crate. It is centred on its origin, so a piece rests on
  // the ground when its y is half its height: 0.08 for a kerb 0.16 high, 0.75 for the 1.5 crate.
  auto box = Mesh::Box(glm::vec3(1.f));
  constexpr glm::vec4 kAsphalt{0.36f, 0.38f, 0.42f, 1.f};
  Piece("Ground", Mesh::Plane({160.f, 160.f}), {0, 0, 40}, kAsphalt, "grid");
  Piece("KerbLeft", box, {0.f, 0.08f, 16}, glm::vec4(1.f), "kerb", {0.6f, 0.16f, 28.f});
  Piece("KerbRight", box, {10.f, 0.08f, 16}, glm::vec4(1.f), "kerb", {0.6f, 0.16f, 28.f});
  Piece("Ramp", Mesh::Wedge({4.f, 1.6f, 6.f}), {6.5f, 0, 12}, theme::Primary, "stripes");
  Piece("Crate", box, {2.f, 0.75f, 8}, theme::Reward, "", glm::vec3(1.5f));
  Piece("Barrel", Mesh::Cylinder(0.6f, 1.6f, 24), {8.8f, 0.8f, 6}, {0.94f, 0.95f, 0.97f, 1.f});
  Piece("Ball", Mesh::Sphere(0.7f, 24), {-2.5f, 0.7f, 14}, theme::Danger);
  // Three boxes merged into one mesh, so the arch is one object. The posts reach y 6 and carry a
  // beam from 6 to 7; their outer sides, 6.3 from the middle, match the 12.6 beam. At x 5 they
  // stand just outside the kerbs.
  auto arch = Mesh::Merge({{Mesh::Box({1.f, 6.f, 1.f}), glm::translate(glm::mat4(1.f), {-5.8f, 3.f, 0.f})},
                           {Mesh::Box({1.f, 6.f, 1.f}), glm::translate(glm::mat4(1.f), {5.8f, 3.f, 0.f})},
                           {Mesh::Box({12.6f, 1.f, 1.f}), glm::translate(glm::mat4(1.f), {0.f, 6.5f, 0.f})}});
  Piece("FinishArch", arch, {5.f, 0, 26}, glm::vec4(1.f), "checker");

  GameObject* cam = GameObject::Create("MainCamera");
  cam->tag = "MainCamera";
  cam->localPosition = {0.f, 5.f, -10.f};
  // About 2.3 degrees to the left and 12.8 down.
  cam->localRotation = LookAlong(glm::vec3(-0.04f, -0.227f, 1.f));
  cam->AddComponent<Camera>();
}

std::vector<ParticleSystem*> BuildEffects() {
  auto emitter = [](const char* name, glm::vec3 at) {
    GameObject* g = GameObject::Create(name);
    g->localPosition = at;
    return g->AddComponent<ParticleSystem>();
  };
  ParticleSystem* fire = emitter("Fire", {2.f, 1.5f, 8});
  particles::Fire(*fire);
  ParticleSystem* sparks = emitter("Sparks", {6.5f, 1.7f, 14.8f});
  particles::Sparks(*sparks, VehicleTemplates::Load("car_2")->paint);  // the yellow car's
  ParticleSystem* fireworks = emitter("Fireworks", {8.f, 0, 50});
  particles::Fireworks(*fireworks);
  // The fireworks' death emitter has no object of its own here, so it is listed separately for the
  // run-ahead to step it as well. The pointers are borrowed: the list owns none of the systems.
  return {fire, sparks, fireworks, fireworks->deathEmitter.get()};
}

}  // namespace

void BuildGalleryScene(SceneBuild& b) {
  BuildWorld();
  ui::Canvas* canvas = ui::MakeCanvas("Canvas");
  BuildWidgetsPanel(canvas->gameObject());
  BuildLevelsPanel(canvas->gameObject());
  BuildCarColumn(canvas->gameObject());
  BuildAnimatedPanel(canvas->gameObject());
  // The effects are playing once the first step's objects are awake; running them ahead
  // means the first frames already show fire, sparks and bursting shells, not empty air.
  b.Step([effects = BuildEffects()] {
    // Runs 96 ticks of a sixtieth, 1.6 seconds. Each round steps every listed system once, so the
    // bursts keep pace with the shells. The emitters were made when the lambda was created, not
    // when it runs.
    for (int i = 0; i < 96; ++i)
      for (ParticleSystem* ps : effects) ps->Simulate(1.f / 60.f);
  });
}

}  // namespace sc
