// 16-bit PCM WAV writer.
#include <cstdint>
#include <fstream>

#include "platform/audio/synth/synth.h"
#include "platform/log/log.h"

namespace sc::synth {
namespace {

// The low byte goes first whatever the host's byte order, as WAV needs: 0x1234 is written as 34
// 12.
void Put16(std::string& b, uint16_t v) {
  b.push_back(char(v & 0xff));
  b.push_back(char(v >> 8));
}
void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xff));
}

}  // namespace

bool WriteWav(const PcmClip& clip, const std::filesystem::path& path) {
  // Three samples in a stereo clip would end in half a frame, so they are refused. A clip with no
  // samples passes and gives a file that is just the 44-byte header.
  if (clip.channels < 1 || clip.sampleRate < 1 || clip.samples.size() % size_t(clip.channels) != 0) {
    Log::Error("synth: cannot write '{}': malformed clip", clip.name);
    return false;
  }
  const uint32_t dataBytes = uint32_t(clip.samples.size() * 2);
  const uint16_t ch = uint16_t(clip.channels);
  std::string b;
  b.reserve(44 + dataBytes);
  b += "RIFF";
  // This size leaves out the 8 bytes of "RIFF" and the size itself: 100 mono samples are 200 data
  // bytes, so 236 is written.
  Put32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, ch);
  Put32(b, uint32_t(clip.sampleRate));
  Put32(b, uint32_t(clip.sampleRate) * ch * 2);
  Put16(b, uint16_t(ch * 2));
  Put16(b, 16);
  b += "data";
  Put32(b, dataBytes);
  const size_t header = b.size();
  b.resize(header + dataBytes);
  char* dst = b.data() + header;
  for (float s : clip.samples) {
    float c = s == s ? (s > 1.0f ? 1.0f : s < -1.0f ? -1.0f : s) : 0.0f;  // NaN -> 0
    // The cast truncates toward zero, so the added half rounds to the nearest step: 0.5 becomes
    // 16383.5 + 0.5 = 16384.
    int v = int(c * 32767.0f + (c >= 0.0f ? 0.5f : -0.5f));
    uint16_t u = uint16_t(int16_t(v));
    *dst++ = char(u & 0xff);
    *dst++ = char(u >> 8);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Flushing here brings out errors in buffered bytes while they can still be reported.
  if (!out || !out.write(b.data(), std::streamsize(b.size())) || !out.flush()) {
    Log::Error("synth: cannot write '{}'", path.string());
    return false;
  }
  return true;
}

}  // namespace sc::synth
