#pragma once
// The systems a headless game run has, added in the app's order: the silent mixer, the UI
// event system, the ad SDK and the app-services SDK, both keeping their files in `dataDir`. For
// the game's scene tests: the persistent scene starts the ads and the app services, and fails
// without them. The network is the deterministic one but for its full-screen ads, which take a
// day to load: a test of the game is never held up by one (the ads' own tests show them).
// Returns the event system, which taps go through.
//
// `dataDir` must outlive the engine: the app-services check writes there from its own thread.
#include "platform/adsdk/ad_sdk.h"
#include "platform/appservices/app_services.h"
#include "platform/audio/source/audio_system.h"
#include "platform/core/engine.h"
#include "platform/resources/resource_store.h"
#include "platform/ui/event_system.h"

#include <filesystem>
#include <utility>

namespace sc::testkit {

inline ui::EventSystem* AddGameSystems(Engine& engine, const std::filesystem::path& dataDir) {
  engine.AddSystem<AudioSystem>(false);
  auto* events = engine.AddSystem<ui::EventSystem>();
  adsdk::NetworkProfile network = adsdk::NetworkProfile::Deterministic();
  network.interstitial.latencySeconds = network.rewarded.latencySeconds = 24 * 3600;
  engine.AddSystem<adsdk::AdSdk>(std::move(network), dataDir);
  engine.AddSystem<appservices::AppServicesSdk>(dataDir, ResourceStore::ContentDir() / "resources");
  return events;
}

}  // namespace sc::testkit
