#pragma once
// The ghost of a level's best run as stored progress: the run (the player's car sampled at a
// fixed rate of driving time), its small file per level in the data dir, and the setting that
// shows ghosts beside the player.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sc {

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

// The ghost file of each level: a versioned header with a magic, the samples and a checksum.
// Saving writes a temporary file, syncs it and renames it over the old one, so a kill at any
// moment leaves either the old ghost or the new one.
namespace ghost_file {
// "ghost_<n>.bin" in the data dir; empty when the store has no data dir.
std::filesystem::path For(int levelNumber);
// The player's own levels' ghosts, by their content key, are made for level kOwnLevel.
inline constexpr int kOwnLevel = -1;
std::filesystem::path ForOwn(const std::string& key);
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

}  // namespace sc
