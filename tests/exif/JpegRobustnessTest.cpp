// Truncated and mutated photos: loading and merging end with a result or an
// EImgMeta, never a crash, a hang or a read past the data.
#include <gtest/gtest.h>

#include <random>

#include "JpegTestSupport.h"
#include "exif/imgMetadata.h"

using namespace jpegtest;

namespace {

// Loads the bytes and merges them into a new image in memory.
void LoadAndMerge(const Bytes& bytes) {
  TImgInfo info;
  TImgMemoryStream source(bytes);
  try {
    info.LoadFromStream(source);
  } catch (const EImgMeta&) {
  }
  TImgMemoryStream out;
  try {
    info.MergeToJpegStream(source, out);
  } catch (const EImgMeta&) {
  }
}

std::vector<Bytes> Samples() {
  std::vector<Bytes> out;
  const std::string folder = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/";
  for (const char* name : {"Canon_40D.jpg", "DSCN0010.jpg", "Nikon_D70.jpg", "image01137.jpg",
                           "image01551.jpg", "67-0_length_string.jpg"})
    out.push_back(ReadFile(folder + name));
  return out;
}

TEST(JpegRobustness, EveryTruncationOfTheHeaders) {
  for (const Bytes& photo : Samples()) {
    ASSERT_GT(photo.size(), 100u);
    // Every cut inside the first 4 KiB, then every 97th byte.
    for (size_t cut = 0; cut < photo.size(); cut += cut < 4096 ? 1 : 97)
      LoadAndMerge(Bytes(photo.begin(), photo.begin() + long(cut)));
  }
}

TEST(JpegRobustness, MutatedHeaders) {
  std::mt19937 random(12345);
  for (const Bytes& photo : Samples()) {
    const size_t headerEnd = std::min<size_t>(photo.size(), 2048);
    for (int round = 0; round < 400; ++round) {
      Bytes mutated = photo;
      const int changes = 1 + int(random() % 8);
      for (int i = 0; i < changes; ++i) {
        const size_t at = random() % headerEnd;
        switch (random() % 4) {
          case 0: mutated[at] = uint8_t(random()); break;
          case 1: mutated[at] = 0xFF; break;
          case 2: mutated[at] = 0x00; break;
          default: mutated[at] ^= uint8_t(1u << (random() % 8)); break;
        }
      }
      LoadAndMerge(mutated);
    }
  }
}

TEST(JpegRobustness, HostileSegmentSequences) {
  const std::vector<Bytes> cases = {
      Bytes{0xFF, 0xD8},
      Bytes{0xFF, 0xD8, 0xFF},
      Bytes(1000, 0xFF),
      [] { Bytes b = {0xFF, 0xD8}; b.resize(5000, 0xFF); return b; }(),
      [] { Bytes b = {0xFF, 0xD8}; for (int i = 0; i < 2000; ++i) b.insert(b.end(), {0xFF, 0xD0}); return b; }(),
      [] { Bytes b = {0xFF, 0xD8}; b.resize(5000, 0x00); return b; }(),
      Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF},
      Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0},
      Bytes{0xFF, 0xD8, 0xFF, 0xDA},
  };
  for (const Bytes& b : cases) LoadAndMerge(b);
}

}  // namespace
