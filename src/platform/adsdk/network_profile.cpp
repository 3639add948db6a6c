/*
 * Builds a network profile by laying a JSON file over the built-in defaults. Load walks the
 * top-level keys and passes each value to a reader that checks its type, and for numbers its
 * range, before storing it; the per-format and cap objects have readers of their own that do the
 * same one level down. Any problem, an unknown key included, is thrown as an exception, and Load
 * turns it into an error text and no profile.
 */
#include "platform/adsdk/network_profile.h"

#include "platform/files/files.h"

#include <nlohmann/json.hpp>

namespace sc::adsdk {
namespace {

using nlohmann::json;

constexpr size_t kMaxFileBytes = 1 << 20;

const std::set<std::string> kRaisable = {"create", "load", "canShow", "show", "hide", "destroy"};

// Each reader throws std::runtime_error naming the field.
double Number(const json& j, const std::string& field, double min, double max) {
  if (!j.is_number()) throw std::runtime_error(field + ": expected a number");
  double v = j.get<double>();
  // Both bounds are allowed: a fill of 0 or 1 passes, 1.01 is refused.
  if (v < min || v > max) throw std::runtime_error(field + ": " + std::to_string(v) + " is out of range");
  return v;
}

std::string Text(const json& j, const std::string& field) {
  if (!j.is_string()) throw std::runtime_error(field + ": expected a string");
  return j.get<std::string>();
}

bool Flag(const json& j, const std::string& field) {
  if (!j.is_boolean()) throw std::runtime_error(field + ": expected true or false");
  return j.get<bool>();
}

// Writes over the values already in `f`, so {"fill": 0.5} changes the fill and leaves latency,
// error and raise as they were.
void ReadFormat(const json& j, const std::string& field, FormatProfile& f) {
  if (!j.is_object()) throw std::runtime_error(field + ": expected an object");
  for (const auto& [key, v] : j.items()) {
    // The path grows with the nesting, so a bad fill under "banner" is reported as "banner.fill".
    std::string at = field + "." + key;
    if (key == "fill") f.fill = Number(v, at, 0, 1);
    else if (key == "latency") f.latencySeconds = Number(v, at, 0, 60);
    else if (key == "error") f.error = Text(v, at);
    else if (key == "raise") {
      if (!v.is_array()) throw std::runtime_error(at + ": expected a list of call names");
      // The list replaces the earlier set rather than adding to it; an empty list therefore means
      // that no call raises.
      f.raise.clear();
      for (const auto& call : v) {
        std::string name = Text(call, at);
        // A misspelt call name would otherwise sit in the set and never match, so the file is
        // refused instead.
        if (!kRaisable.count(name)) throw std::runtime_error(at + ": unknown call \"" + name + "\"");
        f.raise.insert(name);
      }
    } else throw std::runtime_error(at + ": unknown field");
  }
}

// A cap that gives only "seconds" keeps the backToBack value it had.
void ReadCap(const json& j, const std::string& field, InterstitialCap& cap) {
  if (!j.is_object()) throw std::runtime_error(field + ": expected an object");
  for (const auto& [key, v] : j.items()) {
    std::string at = field + "." + key;
    if (key == "seconds") cap.seconds = Number(v, at, 0, 86400);
    else if (key == "backToBack") cap.backToBack = Flag(v, at);
    else throw std::runtime_error(at + ": unknown field");
  }
}

}  // namespace

const char* FormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Rectangle: return "rectangle";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
  }
  return "?";
}

const FormatProfile& NetworkProfile::Of(AdFormat format) const {
  switch (format) {
    case AdFormat::Banner: return banner;
    case AdFormat::Rectangle: return rectangle;
    case AdFormat::Interstitial: return interstitial;
    case AdFormat::Rewarded: return rewarded;
  }
  // Reached only by a value outside the enum; the function returns a reference, so it must name
  // some profile.
  return banner;
}

NetworkProfile NetworkProfile::Deterministic() { return {}; }

// `error` is written only on failure. A caller tells the outcomes apart by the returned optional,
// not by the text.
std::optional<NetworkProfile> NetworkProfile::Load(const std::filesystem::path& file, std::string& error) {
  files::FileError problem;
  auto text = files::ReadRegular(file, kMaxFileBytes, problem);
  if (!text) {
    error = file.string() + ": cannot be read: " + problem.why;
    return std::nullopt;
  }
  NetworkProfile p = Deterministic();
  // The file's stem stands in until a "name" key replaces it: "slow.json" is called "slow" by
  // default.
  p.name = file.stem().string();
  try {
    json j = json::parse(*text);
    if (!j.is_object()) throw std::runtime_error("expected an object at the top");
    for (const auto& [key, v] : j.items()) {
      // The seed's upper bound is the largest 32-bit unsigned value. The range check has to come
      // before the cast, since converting a double that doesn't fit is undefined; a fraction is
      // cut off, so 7.9 becomes 7.
      if (key == "name") p.name = Text(v, key);
      else if (key == "seed") p.seed = static_cast<unsigned>(Number(v, key, 0, 4294967295.0));
      else if (key == "raiseOnInitialize") p.raiseOnInitialize = Flag(v, key);
      else if (key == "raiseOnInspector") p.raiseOnInspector = Flag(v, key);
      else if (key == "banner") ReadFormat(v, key, p.banner);
      else if (key == "rectangle") ReadFormat(v, key, p.rectangle);
      else if (key == "interstitial") ReadFormat(v, key, p.interstitial);
      else if (key == "rewarded") ReadFormat(v, key, p.rewarded);
      else if (key == "interstitialCloseAfter") p.interstitialCloseAfter = Number(v, key, 0, 60);
      else if (key == "rewardedDuration") p.rewardedDuration = Number(v, key, 0, 120);
      else if (key == "interstitialCap") ReadCap(v, key, p.interstitialCap);
      else if (key == "rewardType") p.rewardType = Text(v, key);
      else if (key == "rewardAmount") p.rewardAmount = Number(v, key, 0, 1e9);
      else if (key == "insideEea") p.insideEea = Flag(v, key);
      else if (key == "deviceHashedId") p.deviceHashedId = Text(v, key);
      else if (key == "consentFormAvailable") p.consentFormAvailable = Flag(v, key);
      else if (key == "consentError") p.consentError = Text(v, key);
      else throw std::runtime_error(key + ": unknown field");
    }
  } catch (const std::exception& e) {
    // JSON syntax errors arrive here as well as the readers' own. The half-filled profile is
    // dropped, so a caller never sees some of a bad file's values.
    error = file.string() + ": " + e.what();
    return std::nullopt;
  }
  return p;
}

}  // namespace sc::adsdk
