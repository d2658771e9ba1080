// The value rows of the movie, track and media headers point at their own
// fields: the "Hex" cell is the value stored at the "Offset" cell, read from
// the file's bytes, and rows that stand on no one field point nowhere.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/RuntimeText.h"
#include "support/DecodeTestSupport.h"
#include "ui/boxes/BoxInspectorLogic.h"

namespace {

// Builds a small movie file in memory, once with version 0 and once with version 1 headers, and
// compares the inspector's rows with the raw bytes. The table of these records says which rows
// stand on one field, and where. CheckRowsOfBox finds a box by its path, reads each listed field
// from the bytes itself and expects blank cells in all other rows.
struct TFieldRow {
  const char* Box;
  int Version;
  const char* Name;
  uint32_t Offset;  // from the box's first byte
  int Width;        // bytes the raw value stands on (a 64-bit field shows its low word)
};

// Version 1 stores times and durations in 8 bytes instead of 4, which moves the fields behind
// them. The tkhd TrakID goes from 20 to 28 after two times, and Width from 84 to 96 after the
// duration as well. No mdhd row is listed, so all of its rows must be blank.
const TFieldRow kFieldRows[] = {
    {"mvhd", 0, "CreationTime", 12, 4},     {"mvhd", 0, "ModificationTime", 16, 4},
    {"mvhd", 1, "CreationTime", 12, 8},     {"mvhd", 1, "ModificationTime", 20, 8},
    {"tkhd", 0, "TrakID", 20, 4},           {"tkhd", 0, "Duration", 28, 4},
    {"tkhd", 0, "Width", 84, 2},            {"tkhd", 0, "Height", 88, 2},
    {"tkhd", 1, "TrakID", 28, 4},           {"tkhd", 1, "Duration", 36, 8},
    {"tkhd", 1, "Width", 96, 2},            {"tkhd", 1, "Height", 100, 2},
};

// The first byte is the most significant: 00 00 03 E8 gives 1000. at() throws when a field would
// run past the end of the bytes.
uint64_t BigEndian(const std::vector<uint8_t>& bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | bytes.at(at + static_cast<size_t>(i));
  return value;
}

void CheckRowsOfBox(TMP4File& file, const std::vector<uint8_t>& bytes, const std::string& path, const char* type,
                    int version) {
  SCOPED_TRACE(std::string(type) + " v" + std::to_string(version));
  const TAtom* box = FindBox(file, path);
  ASSERT_NE(box, nullptr);
  // The version byte follows the 4 bytes of size and 4 of type. Checking it proves that the file
  // really holds the layout under test.
  ASSERT_EQ(bytes.at(static_cast<size_t>(box->Position) + 8), version);
  std::map<std::string, const TFieldRow*> expected;
  for (const auto& r : kFieldRows)
    if (r.Box == std::string(type) && r.Version == version) expected[r.Name] = &r;
  size_t seen = 0;
  for (const auto& cells : AtomSpecificRows(const_cast<TAtom&>(*box), file, false)) {
    SCOPED_TRACE(cells[0]);
    const auto it = expected.find(cells[0]);
    if (it == expected.end()) {
      EXPECT_EQ(cells[2], "") << "a row of no one field shows no raw value";
      EXPECT_EQ(cells[3], "") << "a row of no one field points at no bytes";
      continue;
    }
    ++seen;
    const TFieldRow& r = *it->second;
    EXPECT_EQ(cells[3], std::to_string(r.Offset));
    const uint64_t stored = BigEndian(bytes, static_cast<size_t>(box->Position) + r.Offset, r.Width);
    // Only the low 32 bits are shown: a duration of 0x123456789 appears as 23456789.
    EXPECT_EQ(cells[2], IntToHex(static_cast<int64_t>(stored & 0xFFFFFFFFu), 8));
  }
  // Without this count, a listed row that the inspector left out would go unnoticed.
  EXPECT_EQ(seen, expected.size());
}

}  // namespace

TEST(BoxFieldRows, HeaderRowsShowTheBytesAtTheirOffsetsInBothVersions) {
  for (uint8_t v : {0, 1}) {
    TLoadedFile loaded;
    // Box times count seconds from 1904 and outgrow 32 bits in 2040, so the date in 2052 needs the
    // wide fields of version 1.
    const uint64_t c = v ? BoxSeconds(2052, 1, 2, 3, 4, 5) : BoxSeconds(2020, 1, 2, 3, 4, 5);
    TBoxBuilder b;
    b.Box("ftyp", [](TBoxBuilder& f) { f.Chars("isom").BE32(512).Chars("isom"); });
    b.Box("moov", [&](TBoxBuilder& moov) {
      // The times in the three headers all differ, so a row that points at a neighbouring time
      // field shows a wrong value.
      moov.Mvhd(v, c, c + 86400 + 17, 1000, 5000);
      moov.Box("trak", [&](TBoxBuilder& t) {
        t.Tkhd(v, 7, c + 1, c + 2, v ? 0x123456789ull : 0x9876, 640, 360);
        t.Box("mdia", [&](TBoxBuilder& md) {
          md.Mdhd(v, c + 3, c + 4, 48000, 96000);
          md.Hdlr("vide");
        });
      });
    });
    b.Box("mdat", [](TBoxBuilder& m) { m.Zeros(16); });
    ASSERT_TRUE(loaded.Load(b.Bytes()));
    CheckRowsOfBox(loaded.File, b.Bytes(), "\\\\moov\\mvhd", "mvhd", v);
    CheckRowsOfBox(loaded.File, b.Bytes(), "\\\\moov\\trak[7]\\tkhd", "tkhd", v);
    CheckRowsOfBox(loaded.File, b.Bytes(), "\\\\moov\\trak[7]\\mdia\\mdhd", "mdhd", v);
  }
}
