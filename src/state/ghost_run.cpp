/*
 * Turns a driven run into bytes and back, and works out the pose at a time between two samples.
 * Save sends the run through Encode and replaces the file; Load reads the file under a size limit
 * and passes the bytes to Decode, which checks them before it returns a run. Encode and Decode
 * must agree on the order and width of the fields, so a change to the layout has to be made in
 * both, with a new kVersion to keep old files from being misread.
 */
#include "state/ghost_run.h"

#include "platform/files/files.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

namespace sc {
namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'S', 'C', 'G', 'H', 'O', 'S', 'T', '\0'};
constexpr uint32_t kVersion = 1;
constexpr size_t kMaxCarName = 64;
constexpr size_t kFloatsPerSample = 7 * 5;  // body and four wheels: position and rotation
// The most that Load reads: 54,000 samples of 140 bytes, the longest name, and 64 bytes that leave
// room for the 32 of fixed fields and checksum. That makes 7,560,128 bytes.
constexpr size_t kMaxFileBytes = 64 + kMaxCarName + GhostRun::kMaxSamples * kFloatsPerSample * 4;

// CRC-32, one bit at a time. 0u - (crc & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is mixed in without a branch.
uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Little-endian, whatever the machine.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }

// Reads fields in order from a vector it only refers to, so the vector must outlive it. Has is the
// only bounds check: callers must know the bytes are there before they call U32, Text or Skip.
// Past the end, the subtraction in Has would wrap.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Has(size_t n) const { return bytes_.size() - at_ >= n; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[at_++]) << (8 * i);
    return v;
  }
  float F32() { return std::bit_cast<float>(U32()); }
  std::string Text(size_t n) {
    std::string s(bytes_.begin() + static_cast<long>(at_), bytes_.begin() + static_cast<long>(at_ + n));
    at_ += n;
    return s;
  }
  void Skip(size_t n) { at_ += n; }
  size_t at() const { return at_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

void PutPose(std::vector<uint8_t>& out, const GhostPose& p) {
  for (int i = 0; i < 3; ++i) PutF32(out, p.position[i]);
  PutF32(out, p.rotation.w);
  PutF32(out, p.rotation.x);
  PutF32(out, p.rotation.y);
  PutF32(out, p.rotation.z);
}

bool ReadPose(Reader& r, GhostPose& p) {
  for (int i = 0; i < 3; ++i) p.position[i] = r.F32();
  p.rotation.w = r.F32();
  p.rotation.x = r.F32();
  p.rotation.y = r.F32();
  p.rotation.z = r.F32();
  // A NaN or an infinity in one component carries into the length, so two length tests cover all
  // seven floats. Scaling to unit length gives the slerp in Mix the rotations it needs.
  float length = glm::length(p.rotation);
  if (!std::isfinite(length) || length < 0.5f || !std::isfinite(glm::length(p.position))) return false;
  p.rotation /= length;
  return true;
}

GhostPose Mix(const GhostPose& a, const GhostPose& b, float f) {
  return {glm::mix(a.position, b.position, f), glm::slerp(a.rotation, b.rotation, f)};
}

}  // namespace

// ---- the run ----

float GhostRun::duration() const {
  // Counts the gaps, not the samples: 31 samples at 1/30 s last one second, and a single sample
  // lasts none.
  return samples.empty() ? 0.f : interval * static_cast<float>(samples.size() - 1);
}

GhostSample GhostRun::At(float t) const {
  if (samples.empty()) return {};
  // Time in units of samples. At 1/30 s, t = 0.05 gives 1.5: k is 1, f is 0.5, and the result lies
  // halfway between samples 1 and 2.
  float at = std::clamp(t / interval, 0.f, static_cast<float>(samples.size() - 1));
  size_t k = static_cast<size_t>(at);
  // At the last sample there is no k + 1 to mix with. This also covers a run of one sample.
  if (k + 1 >= samples.size()) return samples.back();
  float f = at - static_cast<float>(k);
  const GhostSample &a = samples[k], &b = samples[k + 1];
  GhostSample s{Mix(a.body, b.body, f), {}};
  for (size_t w = 0; w < 4; ++w) s.wheels[w] = Mix(a.wheels[w], b.wheels[w], f);
  return s;
}

// ---- the file ----

namespace ghost_file {

fs::path For(int levelNumber) {
  fs::path dir = PreferenceStore::DataDir();
  return dir.empty() ? fs::path() : dir / ("ghost_" + std::to_string(levelNumber) + ".bin");
}

fs::path ForOwn(const std::string& key) {
  fs::path dir = PreferenceStore::DataDir();
  return dir.empty() ? fs::path() : dir / ("ghost_own_" + key + ".bin");
}

std::vector<uint8_t> Encode(int levelNumber, const GhostRun& run) {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  out.reserve(64 + run.car.size() + run.samples.size() * kFloatsPerSample * 4);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(levelNumber));
  // Cut to the length Decode accepts; the stored length is that of the cut name.
  std::string car = run.car.substr(0, kMaxCarName);
  PutU32(out, static_cast<uint32_t>(car.size()));
  out.insert(out.end(), car.begin(), car.end());
  PutF32(out, run.interval);
  size_t count = std::min(run.samples.size(), GhostRun::kMaxSamples);
  PutU32(out, static_cast<uint32_t>(count));
  for (size_t k = 0; k < count; ++k) {
    PutPose(out, run.samples[k].body);
    for (const GhostPose& w : run.samples[k].wheels) PutPose(out, w);
  }
  // The checksum is worked out before its own four bytes are appended, so it covers everything
  // from the magic to the last pose.
  PutU32(out, Crc32(out.data(), out.size()));
  return out;
}

std::optional<GhostRun> Decode(const std::vector<uint8_t>& bytes, int levelNumber, const std::string& file) {
  auto refuse = [&](const std::string& why) -> std::optional<GhostRun> {
    Log::Error("ghost: {} is ignored: {}", file, why);
    return std::nullopt;
  };
  if (bytes.size() < sizeof(kMagic) + 4 || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
    return refuse("not a ghost file (no magic)");
  Reader r(bytes);
  r.Skip(sizeof(kMagic));
  uint32_t version = r.U32();
  // Checked before the length and the checksum, so a file of another version is reported as such
  // and not as damaged.
  if (version != kVersion) return refuse("version " + std::to_string(version) + ", this game reads " +
                                         std::to_string(kVersion));
  // The magic and six 32-bit fields, 32 bytes in all: version, level, name length, interval, count
  // and checksum.
  if (bytes.size() < sizeof(kMagic) + 6 * 4) return refuse("damaged (too short)");
  Reader tail(bytes);
  tail.Skip(bytes.size() - 4);
  if (Crc32(bytes.data(), bytes.size() - 4) != tail.U32()) return refuse("damaged (checksum)");
  if (!r.Has(8)) return refuse("damaged (header)");
  uint32_t level = r.U32();
  // Compared unsigned, as Encode stored it, so kOwnLevel (-1) matches 0xFFFFFFFF. The message
  // counts levels from one.
  if (level != static_cast<uint32_t>(levelNumber))
    return refuse("made for level " + std::to_string(level + 1) + ", not " + std::to_string(levelNumber + 1));
  uint32_t nameLength = r.U32();
  // The limit on the name comes first, which keeps nameLength + 8 from overflowing. The 8 bytes
  // are the interval and the count, read without a further check.
  if (nameLength > kMaxCarName || !r.Has(nameLength + 8)) return refuse("damaged (field 'car')");
  GhostRun run;
  run.car = r.Text(nameLength);
  run.interval = r.F32();
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too. At
  // divides by this value, so it must not be zero.
  if (!(run.interval >= 0.001f && run.interval <= 1.f)) return refuse("damaged (field 'interval')");
  uint32_t count = r.U32();
  // The rest of the file must be exactly the samples and the checksum: 2 samples need 284 bytes.
  // This runs before resize, so a wrong count can't ask for a huge allocation, and the reads below
  // stay in bounds.
  if (count == 0 || count > GhostRun::kMaxSamples || bytes.size() - r.at() != count * kFloatsPerSample * 4 + 4)
    return refuse("damaged (field 'samples')");
  run.samples.resize(count);
  for (GhostSample& s : run.samples) {
    bool ok = ReadPose(r, s.body);
    // ReadPose stands first so that it runs even after a bad pose, and the reader moves on by one
    // pose each time.
    for (GhostPose& w : s.wheels) ok = ReadPose(r, w) && ok;
    if (!ok) return refuse("damaged (a pose that is not a number)");
  }
  return run;
}

bool Save(const fs::path& file, int levelNumber, const GhostRun& run) {
  std::vector<uint8_t> bytes = Encode(levelNumber, run);
  std::string why;
  if (!files::ReplaceAtomically(file, {{reinterpret_cast<const char*>(bytes.data()), bytes.size()}},
                                files::Sync::Durable, why)) {
    Log::Error("ghost: cannot write {}: {}", file.string(), why);
    return false;
  }
  Log::Info("ghost: saved {} ({} samples, {} bytes)", file.string(), run.samples.size(), bytes.size());
  return true;
}

std::optional<GhostRun> Load(const fs::path& file, int levelNumber) {
  if (file.empty()) return std::nullopt;
  files::FileError error;
  auto text = files::ReadRegular(file, kMaxFileBytes, error);
  if (!text) {
    if (!error.absent) Log::Error("ghost: {} is ignored: {}", file.string(), error.why);
    return std::nullopt;
  }
  return Decode(std::vector<uint8_t>(text->begin(), text->end()), levelNumber, file.string());
}

}  // namespace ghost_file

// ---- the setting ----

bool GhostsShown() { return PreferenceStore::GetInt("Ghosts", 1) != 0; }
void ShowGhosts(bool shown) { PreferenceStore::SetInt("Ghosts", shown ? 1 : 0); }

}  // namespace sc
