#pragma once
// How the house-ad network behaves in this run: per format the fill rate, the load latency,
// an error to answer every load with and the calls that raise failures; the full-screen
// timings, the rewarded ad's reward, and the consent service's answers. Read from a JSON
// file (content/ads/network.json, or the --ad-network option).
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace sc::adsdk {

enum class AdFormat { Banner, Rectangle, Interstitial, Rewarded };
const char* FormatName(AdFormat format);  // "banner", "rectangle", "interstitial", "rewarded"

struct FormatProfile {
  double fill = 1.0;            // chance a load gets an ad, 0..1
  double latencySeconds = 0.0;  // real time a load takes, on the network's worker
  std::string error;            // when set, every load fails with this message
  // SDK calls that raise a failure for this format: "create", "load", "canShow", "show",
  // "hide", "destroy".
  std::set<std::string> raise;
};

// How often interstitials may fill, in seconds of play (the game running, not behind a
// full-screen ad), as real networks cap them: a load within `seconds` of the last one shown
// gets no fill, and unless `backToBack`, neither does the first load after one was shown.
// `seconds` 0 with `backToBack` is no cap.
struct InterstitialCap {
  double seconds = 180.0;
  bool backToBack = false;
};

struct NetworkProfile {
  std::string name = "deterministic";
  unsigned seed = 1;
  bool raiseOnInitialize = false;
  bool raiseOnInspector = false;
  FormatProfile banner, rectangle, interstitial, rewarded;
  double interstitialCloseAfter = 2.0;  // seconds before the close button appears
  double rewardedDuration = 5.0;        // seconds of video before the reward is earned
  InterstitialCap interstitialCap;
  std::string rewardType = "coins";
  double rewardAmount = 1.0;
  // Consent service.
  bool insideEea = false;               // this device's own geography
  std::string deviceHashedId = "00000000000000000000000000000000";
  bool consentFormAvailable = true;
  std::string consentError;             // when set, updating the consent information fails

  const FormatProfile& Of(AdFormat format) const;

  // The profile of tests and headless runs: no latency, full fill (within the cap), fixed seed.
  static NetworkProfile Deterministic();
  // Reads a profile file; nullopt with the file and the field named in `error`. Fields left
  // out keep the deterministic profile's values.
  static std::optional<NetworkProfile> Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace sc::adsdk
