/*
 * Writes small clips with WriteWav, reads the file back as raw bytes and checks the header fields
 * at their fixed offsets and then the samples. The helpers put little-endian numbers together by
 * hand, so the result does not depend on the byte order of the machine.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/audio/synth/synth.h"
#include "testkit/testkit.h"

namespace sc::synth {
namespace {

// The uint8_t casts stop sign extension: 44100 is stored as 44 AC 00 00, and AC as a signed char
// would otherwise fill the upper bytes with ones.
uint32_t U32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

TEST(WriteWav, WritesA16BitPcmHeaderAndClampedSamples) {
  PcmClip c;
  c.name = "test";
  c.channels = 2;
  c.samples = {0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -2.0f};
  testkit::TempDir dir;
  ASSERT_TRUE(WriteWav(c, dir / "a.wav"));
  std::ifstream in(dir / "a.wav", std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 44 header bytes plus six 16-bit samples, which take 12 bytes.
  ASSERT_EQ(b.size(), 44u + 12u);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(U32(b, 4), 36u + 12u);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U16(b, 20), 1);      // PCM
  EXPECT_EQ(U16(b, 22), 2);      // channels
  EXPECT_EQ(U32(b, 24), 44100u);
  // Bytes per second: 2 channels of 2 bytes make 4 per frame.
  EXPECT_EQ(U32(b, 28), 44100u * 4);
  EXPECT_EQ(U16(b, 32), 4);
  EXPECT_EQ(U16(b, 34), 16);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(U32(b, 40), 12u);
  const int16_t expected[] = {0, 32767, -32767, 16384, 32767, -32767};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(int16_t(U16(b, 44 + 2 * size_t(i))), expected[i]) << i;
}

TEST(WriteWav, FailsOnAnUnwritablePath) {
  PcmClip c;
  c.name = "x";
  c.samples = {0.0f};
  testkit::TempDir dir;
  // The parent folder was not created, and WriteWav has to report that.
  EXPECT_FALSE(WriteWav(c, dir / "missing_dir" / "x.wav"));
}

}  // namespace
}  // namespace sc::synth
