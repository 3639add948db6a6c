#pragma once
// The ghost of a level's best run: the player's car sampled at a fixed rate of driving time,
// kept in a small file per level in the data dir, and replayed by a translucent car with no
// physics, in step with the mission's driving clock (Gameplay::drivingTime).
#include "platform/core/object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sc {

class VehicleController;

struct GhostPose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

// The body in the world and its four wheels (FL, FR, RL, RR) in the body's model.
struct GhostSample {
  GhostPose body;
  std::array<GhostPose, 4> wheels;
};

struct GhostRun {
  static constexpr float kInterval = 1.f / 30.f;  // seconds of driving time between samples
  // Half an hour of driving; a longer run stops being recorded there.
  static constexpr size_t kMaxSamples = 30 * 60 * 30;

  std::string car;  // the car template that drove it
  float interval = kInterval;
  std::vector<GhostSample> samples;  // samples[k] at k * interval

  float duration() const;
  // The pose at driving time t, between the two samples around it; held at the ends.
  GhostSample At(float t) const;
};

// Samples a car while it drives: once each interval of the driving clock.
class GhostRecorder {
 public:
  void Begin(std::string car);
  // The car as the last physics step left it, which is the car at driving time t.
  void Sample(const VehicleController& car, float t);
  const GhostRun& run() const { return run_; }

 private:
  GhostRun run_;
};

// The ghost file of each level: a versioned header with a magic, the samples and a checksum.
// Saving writes a temporary file, syncs it and renames it over the old one, so a kill at any
// moment leaves either the old ghost or the new one.
namespace ghost_file {
// "ghost_<n>.bin" in the data dir; empty when the store has no data dir.
std::filesystem::path For(int levelNumber);
std::vector<uint8_t> Encode(int levelNumber, const GhostRun& run);
// Nothing, with a log line naming the file and the fault, when the bytes are damaged, of
// another version or made for another level.
std::optional<GhostRun> Decode(const std::vector<uint8_t>& bytes, int levelNumber, const std::string& file);
bool Save(const std::filesystem::path& file, int levelNumber, const GhostRun& run);
// Nothing when the file is absent (silently) or can't be used (logged).
std::optional<GhostRun> Load(const std::filesystem::path& file, int levelNumber);
}  // namespace ghost_file

// The "Ghosts" setting: ghosts race beside the player unless turned off (1 by default).
bool GhostsShown();
void ShowGhosts(bool shown);

// Puts its run's pose at the driving clock on a body and its wheels each frame: the
// translucent ghost beside the player, or the replay car.
class GhostCar : public Component {
 public:
  GhostRun run;
  GameObject* body = nullptr;
  std::array<GameObject*, 4> wheels{};
  // The ghost beside the player's car: its drawn car, off while closer than kInsideTheCar to
  // the player's car, inside its body. The replay car has none.
  GameObject* model = nullptr;
  static constexpr float kInsideTheCar = 0.5f;

  void Update() override;
  void Apply(float t);
};

// Draws every mesh under `root` as the ghost: tinted, translucent and casting no shadow.
void MakeTranslucent(GameObject* root);

// The translucent car "Ghost" replaying `run`, nullptr (logged) when its car can't be built.
GameObject* SpawnGhost(GhostRun run);

}  // namespace sc
