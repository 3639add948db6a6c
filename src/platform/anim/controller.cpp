/*
 * Reads animation controllers from JSON and samples their tracks. Load checks the name, looks
 * among the controllers the current engine already holds, and otherwise reads the file and has
 * Parse build a new one. Read then goes down from parameters to layers, states, clips, tracks and
 * keys, turning names into indices as it goes. Bad content leaves through Fail, which doesn't
 * return; Load logs the ContentError and gives back null. Once parsed, a controller is handed out
 * as const and shared.
 */
#include "platform/anim/controller.h"

#include "platform/core/engine.h"
#include "platform/files/files.h"
#include "platform/log/log.h"
#include "platform/raster/image.h"
#include "platform/resources/resource_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace sc {

namespace {

using json = nlohmann::json;

// Below the layers, trackCount_ and eventCount_ number tracks and events controller-wide.
struct Counters {
  int tracks = 0, events = 0;
};

AnimProperty ReadProperty(const ContentReader& track) {
  static const std::map<std::string, AnimProperty, std::less<>> names = {
      {"active", AnimProperty::Active},
      {"anchoredPosition", AnimProperty::AnchoredPosition},
      {"localPosition", AnimProperty::LocalPosition},
      {"localEulerAngles", AnimProperty::LocalEulerAngles},
      {"localScale", AnimProperty::LocalScale},
      {"alpha", AnimProperty::Alpha},
      {"color", AnimProperty::Color},
  };
  std::string name = track.String("property");
  auto it = names.find(name);
  if (it == names.end())
    track.Fail("property", fmt::format("unknown property '{}' (active, anchoredPosition, localPosition, "
                                       "localEulerAngles, localScale, alpha, color)",
                                       name));
  return it->second;
}

// A track without "ease" is linear.
Ease ReadEase(const ContentReader& track) {
  std::string name = track.String("ease", "linear");
  if (name == "linear") return Ease::Linear;
  if (name == "easeOut") return Ease::EaseOut;
  if (name == "back") return Ease::Back;
  track.Fail("ease", fmt::format("unknown ease '{}' (linear, easeOut, back)", name));
}

// The count must match exactly: two numbers where three are expected are refused, not padded.
bool Numbers(const json& j, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  return std::all_of(j.begin(), j.end(), [](const json& e) { return e.is_number(); });
}

// The value half of a [time, value] key; `at` is the key, for the message.
glm::vec4 ReadValue(AnimProperty property, const json& v, const ContentReader& at) {
  // Fills the first n components and leaves the rest 0, so [3, 4] becomes (3, 4, 0, 0). The
  // callers check the array with Numbers first.
  auto vec = [&](size_t n) {
    glm::vec4 out(0.f);
    for (size_t i = 0; i < n; ++i) out[static_cast<int>(i)] = v[i].get<float>();
    return out;
  };
  // Each case either returns or ends in Fail, so none runs on into the next.
  switch (property) {
    case AnimProperty::Active:
      if (v.is_boolean()) return glm::vec4(v.get<bool>() ? 1.f : 0.f);
      at.Fail("expected [time, true or false]");
    case AnimProperty::AnchoredPosition:
      if (Numbers(v, 2)) return vec(2);
      at.Fail("expected [time, [x, y]]");
    case AnimProperty::LocalPosition:
    case AnimProperty::LocalEulerAngles:
      if (Numbers(v, 3)) return vec(3);
      at.Fail("expected [time, [x, y, z]]");
    case AnimProperty::LocalScale:
      // A single number scales all axes alike: 2 fills every component with 2.
      if (v.is_number()) return glm::vec4(v.get<float>());
      if (Numbers(v, 3)) return vec(3);
      at.Fail("expected [time, [x, y, z]] or [time, scale]");
    case AnimProperty::Alpha:
      if (v.is_number()) return glm::vec4(v.get<float>());
      at.Fail("expected [time, alpha]");
    case AnimProperty::Color:
      if (Numbers(v, 4)) return vec(4);
      // A string that ParseHex can't read falls through to the same failure as a wrong type.
      if (v.is_string())
        if (auto c = ParseHex(v.get<std::string>())) return {c->r, c->g, c->b, c->a};
      at.Fail("expected [time, [r, g, b, a]] or [time, \"#RRGGBB\"]");
  }
  at.Fail("unreadable value");
}

AnimTrack ReadTrack(const ContentReader& r, Counters& count) {
  AnimTrack t;
  t.path = r.String("path");
  t.property = ReadProperty(r);
  t.ease = ReadEase(r);
  if (t.property == AnimProperty::Active && t.ease != Ease::Linear) r.Fail("ease", "an active track steps; it has no ease");
  std::vector<ContentReader> keys = r.Array("keys");
  // Sample and ReadClip use the first and last key without checking, so an empty track must not
  // get past here.
  if (keys.empty()) r.Fail("keys", "a track needs at least one key");
  for (const ContentReader& k : keys) {
    const json& j = k.Json();
    if (!j.is_array() || j.size() != 2 || !j[0].is_number()) k.Fail("expected [time, value]");
    AnimKey key;
    key.time = j[0].get<float>();
    if (key.time < 0.f) k.Fail("a key's time can't be negative");
    // Equal times are allowed and make a jump: with keys at 0, 1 and 1 holding 0, 0 and 5, the
    // value stays 0 until time 1 and is 5 from then on.
    if (!t.keys.empty() && key.time < t.keys.back().time) k.Fail("keys must be in time order");
    key.value = ReadValue(t.property, j[1], k);
    t.keys.push_back(key);
  }
  t.field = r.Path();
  // The number runs on across clips and layers: if the first clip has two tracks, the next clip's
  // first track gets 2. Animator keeps its bound targets in one list by this index, so two tracks
  // must not share one.
  t.index = count.tracks++;
  return t;
}

AnimClip ReadClip(const ContentReader& r, Counters& count) {
  AnimClip c;
  c.loop = r.Bool("loop", false);
  if (r.Has("tracks"))
    for (const ContentReader& t : r.Array("tracks")) c.tracks.push_back(ReadTrack(t, count));
  if (r.Has("events"))
    for (const ContentReader& e : r.Array("events")) {
      AnimEvent ev;
      ev.time = e.Float("time");
      if (ev.time < 0.f) e.Fail("time", "can't be negative");
      ev.target = e.String("target", "");
      ev.call = e.String("call");
      ev.arg = e.Float("arg", 0.f);
      ev.field = e.Path();
      ev.index = count.events++;
      c.events.push_back(std::move(ev));
    }
  // Events may stand in any order in the file, unlike keys. The sort is stable, so events at the
  // same time keep their file order.
  std::stable_sort(c.events.begin(), c.events.end(), [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  float last = 0.f;
  // Keys are in time order, so the last key's time is the track's end.
  for (const AnimTrack& t : c.tracks) last = std::max(last, t.keys.back().time);
  for (const AnimEvent& e : c.events) last = std::max(last, e.time);
  // Without "length" the clip ends at its last key or event. A longer length is accepted, and
  // Sample holds the last values over the extra time; a shorter one would cut off keys or events
  // and is refused.
  c.length = r.Float("length", last);
  if (c.length < last) r.Fail("length", fmt::format("{} s ends before its last key or event at {} s", c.length, last));
  // A single key at 0 gives length 0, which is fine for a held pose but leaves a loop no time to
  // run through.
  if (c.loop && c.length <= 0.f) r.Fail("loop", "a looping clip needs a length above 0");
  return c;
}

}  // namespace

// Maps progress 0..1 to a blend factor that starts at 0 and ends at 1. Halfway, EaseOut gives 1 -
// 0.125 = 0.875. Back gives about 1.088: it overshoots the target and then settles on it, so its
// result must not be clamped to 1.
float ApplyEase(Ease ease, float t) {
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::EaseOut: {
      float u = 1.f - t;
      return 1.f - u * u * u;
    }
    case Ease::Back: {
      constexpr float c1 = 1.70158f, c3 = c1 + 1.f;
      float u = t - 1.f;
      return 1.f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

// Times before the first key or after the last get that key's value. In between, the loop finds
// the first key strictly later than `time` and blends from the one before it.
glm::vec4 AnimTrack::Sample(float time) const {
  if (time <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const AnimKey& b = keys[i];
    if (time >= b.time) continue;
    const AnimKey& a = keys[i - 1];
    // An on/off value isn't blended: it holds until the next key's time is reached.
    if (property == AnimProperty::Active) return a.value;
    // Here a.time <= time < b.time, so the divisor is above 0 even where keys share a time. With
    // keys at 1 and 3, time 2 gives 0.5.
    float f = (time - a.time) / (b.time - a.time);
    return glm::mix(a.value, b.value, ApplyEase(ease, f));
  }
  return keys.back().value;
}

int AnimLayer::StateIndex(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::LayerIndex(std::string_view n) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].name == n) return static_cast<int>(i);
  return -1;
}

// Returns -1 for an unknown name; Read relies on that to notice a trigger it hasn't met yet.
int AnimatorController::TriggerIndex(std::string_view n) const {
  auto it = std::find(triggers_.begin(), triggers_.end(), n);
  return it == triggers_.end() ? -1 : static_cast<int>(it - triggers_.begin());
}

int AnimatorController::FloatIndex(std::string_view n) const {
  auto it = std::find(floatNames_.begin(), floatNames_.end(), n);
  return it == floatNames_.end() ? -1 : static_cast<int>(it - floatNames_.begin());
}

// The key joins kind and name, so the same name used wrongly as two different kinds is reported
// for each, while repeats stay silent.
void AnimatorController::ReportUnknown(std::string_view kind, std::string_view n) const {
  std::string key = fmt::format("{}:{}", kind, n);
  if (reported_.insert(key).second) Log::Error("{}: unknown {} '{}' ignored", file_, kind, n);
}

void AnimatorController::Read(const ContentReader& root) {
  std::string mode = root.String("updateMode", "normal");
  if (mode == "unscaledTime") updateMode_ = AnimatorUpdateMode::UnscaledTime;
  else if (mode == "animatePhysics") updateMode_ = AnimatorUpdateMode::AnimatePhysics;
  else if (mode != "normal")
    root.Fail("updateMode", fmt::format("unknown mode '{}' (normal, unscaledTime, animatePhysics)", mode));

  if (root.Has("parameters")) {
    ContentReader params = root.Child("parameters");
    for (const auto& [name, value] : params.Json().items()) {
      // Names and defaults are pushed in pairs, so one index from FloatIndex serves both lists.
      floatNames_.push_back(name);
      floatDefaults_.push_back(params.Float(name));
    }
  }
  if (root.Has("speedParameter")) {
    std::string name = root.String("speedParameter");
    // Looks the name up in the list just filled, so the parameters have to be read first.
    speedParameter_ = FloatIndex(name);
    if (speedParameter_ < 0) root.Fail("speedParameter", fmt::format("no float parameter '{}'", name));
  }

  // One counter serves all layers; starting afresh in each would hand out the same track and event
  // indices twice.
  Counters count;
  std::vector<ContentReader> layers = root.Array("layers");
  if (layers.empty()) root.Fail("layers", "a controller needs at least one layer");
  for (const ContentReader& lr : layers) {
    AnimLayer layer;
    layer.name = lr.String("name");
    // This layer isn't in layers_ yet, so the search meets only the ones before it.
    if (LayerIndex(layer.name) >= 0) lr.Fail("name", fmt::format("a second layer named '{}'", layer.name));
    ContentReader states = lr.Child("states");
    for (const auto& [name, body] : states.Json().items()) {
      if (name == "any") states.Fail(name, "'any' names every state in transitions; a state can't take it");
      // All states are read before the default and the transitions, so those can name any state of
      // the layer.
      layer.states.push_back({name, ReadClip(states.Child(name).Child("clip"), count)});
    }
    if (layer.states.empty()) lr.Fail("states", "a layer needs at least one state");
    std::string def = lr.String("default");
    layer.defaultState = layer.StateIndex(def);
    if (layer.defaultState < 0) lr.Fail("default", fmt::format("no state '{}' in layer '{}'", def, layer.name));

    if (lr.Has("transitions"))
      for (const ContentReader& tr : lr.Array("transitions")) {
        AnimTransition t;
        std::string from = tr.String("from"), to = tr.String("to");
        t.from = from == "any" ? -1 : layer.StateIndex(from);
        // -1 means both "any" and "not found" at this point, so the name itself is tested to tell
        // them apart.
        if (from != "any" && t.from < 0) tr.Fail("from", fmt::format("no state '{}' in layer '{}'", from, layer.name));
        t.to = layer.StateIndex(to);
        if (t.to < 0) tr.Fail("to", fmt::format("no state '{}' in layer '{}'", to, layer.name));
        bool atEnd = tr.Bool("exitTime", false);
        // The two flags must differ. Equal means either both a trigger and an exit time were
        // given, or neither, and both cases are refused.
        if (tr.Has("trigger") == atEnd) tr.Fail("a transition needs either a trigger or \"exitTime\": true");
        if (atEnd && t.from < 0) tr.Fail("exitTime", "an 'any' transition needs a trigger");
        if (!atEnd) {
          std::string trig = tr.String("trigger");
          // Triggers aren't declared anywhere: the first transition to name one creates it. A
          // later use, in another layer too, finds the same index, which lets one trigger move
          // several layers.
          t.trigger = TriggerIndex(trig);
          if (t.trigger < 0) {
            t.trigger = static_cast<int>(triggers_.size());
            triggers_.push_back(trig);
          }
        }
        layer.transitions.push_back(t);
      }
    // "any" transitions first, each group in file order.
    std::stable_partition(layer.transitions.begin(), layer.transitions.end(),
                          [](const AnimTransition& t) { return t.from < 0; });
    layers_.push_back(std::move(layer));
  }
  trackCount_ = count.tracks;
  eventCount_ = count.events;
}

// Lets ContentError out to the caller; Load is the one that catches it. The file name is only used
// in messages.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text, std::string file) {
  auto c = std::make_shared<AnimatorController>();
  c->file_ = file;
  c->Read(ContentReader::Parse(text, std::move(file)));
  return c;
}

namespace {
// Controllers by file, read once a run: the current engine's.
struct Loaded {
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> byFile;
};
}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view name) {
  // Without an engine there is nowhere to keep controllers, so each call reads the file again.
  Loaded* kept = Engine::Exists() ? &Engine::Current().Service<Loaded>() : nullptr;
  // The name becomes part of a path, so only letters, digits, '_' and '-' pass: "ui/menu" and
  // "../menu" are refused. The cast is needed because isalnum is undefined for negative char
  // values.
  bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-';
  });
  if (!plain) {
    Log::Error("AnimatorController: '{}' is not a controller name", name);
    return nullptr;
  }
  std::filesystem::path path = ResourceStore::ContentDir() / "anim" / (std::string(name) + ".json");
  // Entries go by full path, so the same name under another content directory is a separate
  // controller.
  if (kept)
    if (auto it = kept->byFile.find(path.string()); it != kept->byFile.end()) return it->second;
  std::string file = fmt::format("anim/{}.json", name);
  files::FileError error;
  auto text = files::ReadRegular(path, ContentReader::kMaxFileBytes, error);
  if (!text) {
    if (error.absent) Log::Error("{}: no such controller in {}", file, ResourceStore::ContentDir().string());
    else Log::Error("{}: cannot read the file: {}", path.string(), error.why);
    return nullptr;
  }
  try {
    auto c = Parse(*text, file);
    // Only a controller that parsed is kept. After a failure the next Load tries the file again,
    // and logs again if it is still bad.
    if (kept) kept->byFile.emplace(path.string(), c);
    return c;
  } catch (const ContentError& e) {
    Log::Error(e.what());
    return nullptr;
  }
}

}  // namespace sc
