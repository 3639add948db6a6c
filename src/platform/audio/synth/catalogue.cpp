// Names of every clip and the generator behind each; the cached catalogue.
#include <array>
#include <mutex>

#include "platform/audio/synth/generators.h"
#include "platform/audio/synth/synth.h"
#include "platform/log/log.h"

namespace sc::synth {
namespace {

// One row of the table; its position matters, because effects and music are found by index.
struct Entry {
  std::string_view name;
  PcmClip (*make)();
};

// Car sounds, effects in table order, music.
constexpr std::array<Entry, 19> kEntries = {{
    {kEngineLoop, gen::EngineLoop},
    {kTyreSkid, gen::TyreSkid},
    {kGearChange, gen::GearChange},
    {kBoost, gen::Boost},
    {"checkpoint", gen::Checkpoint},
    {"button_press", gen::ButtonPress},
    {"mission_complete_slide", gen::MissionCompleteSlide},
    {"mission_complete", gen::MissionComplete},
    {"blast", gen::Blast},
    {"countdown_beep", gen::CountdownBeep},
    {"go", gen::Go},
    {"play_button", gen::PlayButton},
    {"play_and_car", gen::PlayAndCar},
    {"next_button", gen::NextButton},
    {"applause", gen::Applause},
    {"music_menu", gen::MusicMenu},
    {"music_mission_1", gen::MusicMission1},
    {"music_mission_2", gen::MusicMission2},
    {"music_mission_3", gen::MusicMission3},
}};
constexpr size_t kFirstEffect = 4;
// With four car sounds and eleven effects, music starts at 15. Effect 5 is entry 4 + 5 = 9,
// "countdown_beep".
constexpr size_t kFirstMusic = kFirstEffect + size_t(kEffectCount);
// Fails when an entry is added without adjusting the counts. It compares totals only, so the order
// of the groups has to be kept by hand.
static_assert(kFirstMusic + 4 == kEntries.size());

const Entry* Find(std::string_view name) {
  for (const Entry& e : kEntries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace

std::string_view EffectClipName(int index) {
  if (index < 0 || index >= kEffectCount) return {};
  return kEntries[kFirstEffect + size_t(index)].name;
}

const std::vector<std::string>& ClipNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Entry& e : kEntries) v.emplace_back(e.name);
    return v;
  }();
  return names;
}

const std::vector<std::string>& MusicClipNames() {
  // Both iterators must come from the same vector, which holds because ClipNames returns a
  // reference to its one static list.
  static const std::vector<std::string> names(ClipNames().begin() + kFirstMusic, ClipNames().end());
  return names;
}

bool HasClip(std::string_view name) { return Find(name) != nullptr; }

// Runs the generator on every call and bypasses the cache below; the caller owns the result. An
// unknown name is logged and gives a clip with only its name set.
PcmClip Generate(std::string_view name) {
  if (const Entry* e = Find(name)) return e->make();
  Log::Error("synth: no clip named '{}'", name);
  PcmClip empty;
  empty.name = std::string(name);
  return empty;
}

namespace {

// The cache: one slot per entry, each generated once, on first use.
struct Cache {
  // Sized once and never resized, so references and pointers handed out by Ensure stay valid.
  std::vector<PcmClip> clips = std::vector<PcmClip>(kEntries.size());
  std::array<std::once_flag, kEntries.size()> once;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

const PcmClip& Ensure(size_t index) {
  Cache& c = TheCache();
  // Threads asking for the same clip wait for the first one to finish, while different clips can
  // be generated at the same time. If a generator throws, the flag stays unset and the next call
  // tries again.
  std::call_once(c.once[index], [&] { c.clips[index] = kEntries[index].make(); });
  return c.clips[index];
}

}  // namespace

const std::vector<PcmClip>& AllClips() {
  // Fills the slots still empty, so the first call can pay for the whole catalogue.
  for (size_t i = 0; i < kEntries.size(); ++i) Ensure(i);
  return TheCache().clips;
}

// Generates only the clip whose name matches; an unknown name gives nullptr without a log entry.
const PcmClip* FindClip(std::string_view name) {
  for (size_t i = 0; i < kEntries.size(); ++i)
    if (kEntries[i].name == name) return &Ensure(i);
  return nullptr;
}

}  // namespace sc::synth
