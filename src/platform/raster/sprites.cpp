#include "platform/raster/sprites.h"

#include <map>

#include "platform/log/log.h"
#include "platform/raster/sprite_art.h"

namespace sc::sprites {
namespace {

struct Recipe {
  std::string_view name;
  int width, height;
  int sliceInset;
  void (*draw)(Image&);
};

// One entry per sprite; the header lists what each looks like.
constexpr Recipe kRecipes[] = {
    {"play", 128, 128, 0, art::Play},
    {"pause", 128, 128, 0, art::Pause},
    {"chevron_left", 128, 128, 0, art::ChevronLeft},
    {"chevron_right", 128, 128, 0, art::ChevronRight},
    {"back", 128, 128, 0, art::Back},
    {"gear", 128, 128, 0, art::Gear},
    {"shield", 128, 128, 0, art::Shield},
    {"cart", 128, 128, 0, art::Cart},
    {"coin", 128, 128, 0, art::Coin},
    {"star", 128, 128, 0, art::Star},
    {"star_empty", 128, 128, 0, art::StarEmpty},
    {"lock", 128, 128, 0, art::Lock},
    {"cross", 128, 128, 0, art::Cross},
    {"restart", 128, 128, 0, art::Restart},
    {"home", 128, 128, 0, art::Home},
    {"video", 128, 128, 0, art::Video},
    {"check", 128, 128, 0, art::Check},
    {"steering_wheel", 128, 128, 0, art::SteeringWheel},
    {"pedal_gas", 128, 128, 0, art::PedalGas},
    {"pedal_brake", 128, 128, 0, art::PedalBrake},
    {"arrow_left", 128, 128, 0, art::ArrowLeft},
    {"arrow_right", 128, 128, 0, art::ArrowRight},
    {"joystick_base", 128, 128, 0, art::JoystickBase},
    {"joystick_knob", 128, 128, 0, art::JoystickKnob},
    {"trophy", 128, 128, 0, art::Trophy},
    {"panel", 128, 128, 40, art::Panel},
    {"panel_shadow", 256, 256, 104, art::PanelShadow},
    {"button_pill", 256, 132, 64, art::ButtonPill},
    {"level_button", 192, 192, 0, art::LevelButton},
    {"level_button_cleared", 192, 192, 0, art::LevelButtonCleared},
    {"level_button_locked", 192, 192, 0, art::LevelButtonLocked},
    {"circle", 128, 128, 0, art::CircleFill},
    {"ring", 256, 256, 0, art::RingOutline},
    {"white", 4, 4, 0, art::WhiteSquare},
    {"vignette", 256, 256, 0, art::Vignette},
    {"speed_lines", 512, 512, 0, art::SpeedLines},
    {"countdown_0", 256, 256, 0, [](Image& im) { art::Countdown(im, 0); }},
    {"countdown_1", 256, 256, 0, [](Image& im) { art::Countdown(im, 1); }},
    {"countdown_2", 256, 256, 0, [](Image& im) { art::Countdown(im, 2); }},
    {"countdown_3", 256, 256, 0, [](Image& im) { art::Countdown(im, 3); }},
    {"car_card_0", 320, 200, 0, [](Image& im) { art::CarCard(im, 0); }},
    {"car_card_1", 320, 200, 0, [](Image& im) { art::CarCard(im, 1); }},
    {"car_card_2", 320, 200, 0, [](Image& im) { art::CarCard(im, 2); }},
    {"car_card_3", 320, 200, 0, [](Image& im) { art::CarCard(im, 3); }},
};

const Recipe* Find(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (r.name == name) return &r;
  return nullptr;
}

}  // namespace

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const Recipe& r : kRecipes) names.emplace_back(r.name);
  return names;
}

Image Make(std::string_view name) {
  const Recipe* r = Find(name);
  if (!r) {
    Log::Error("sprites: no sprite named '{}'", name);
    return {};
  }
  Image image(r->width, r->height);
  r->draw(image);
  BleedColour(image);
  return image;
}

const Image& Get(std::string_view name) {
  static std::map<std::string, Image, std::less<>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(std::string(name), Make(name)).first;
  return it->second;
}

int SliceInset(std::string_view name) {
  const Recipe* r = Find(name);
  return r ? r->sliceInset : 0;
}

}  // namespace sc::sprites
