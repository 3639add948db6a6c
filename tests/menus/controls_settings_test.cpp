// Stored bindings as the game reads them back at start.
#include "menus/controls_settings.h"
#include "platform/input/input.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "testkit/testkit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace sc {
namespace {

class StoredControls : public ::testing::Test {
 protected:
  void SetUp() override { PreferenceStore::Open(dir.path()); }
  testkit::TempDir dir;
  Engine engine;  // holds the save
};

TEST_F(StoredControls, SwappedKeysLoadAndAClashIsLeftUnbound) {
  EXPECT_EQ(ControlsSettings::Load(), Bindings()) << "nothing stored: the defaults";
  // W brakes and S accelerates: each clashes with the other's default, never with what's stored.
  PreferenceStore::SetInt("bindKey0_throttle", SDL_SCANCODE_S);
  PreferenceStore::SetInt("bindKey0_brake", SDL_SCANCODE_W);
  // A damaged store: boost's second key is steer_left's, and a pad button out of range.
  PreferenceStore::SetInt("bindKey1_boost", SDL_SCANCODE_A);
  PreferenceStore::SetInt("bindPad_pause", 999);
  PreferenceStore::SetInt("bindKey1_throttle", Bindings::kUnbound);
  Bindings b = ControlsSettings::Load();
  EXPECT_EQ(b.ActionOfKey(SDL_SCANCODE_S), inputs::Throttle);
  EXPECT_EQ(b.ActionOfKey(SDL_SCANCODE_W), inputs::Brake);
  EXPECT_EQ(b.Find(inputs::Throttle)->keys[1], Bindings::kUnbound);
  EXPECT_EQ(b.ActionOfKey(SDL_SCANCODE_A), inputs::SteerLeft);
  EXPECT_EQ(b.Find(inputs::Boost)->keys[1], Bindings::kUnbound);
  EXPECT_EQ(b.Find(inputs::Pause)->button, Bindings::kUnbound);
}

}  // namespace
}  // namespace sc
