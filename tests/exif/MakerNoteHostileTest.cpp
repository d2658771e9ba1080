// Maker notes of every known make whose entries point outside the note and
// the EXIF block: the photo loads with warnings only, its other EXIF data
// stay, and a copy of its EXIF block can still be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JpegTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgMetadata.h"

using jpegtest::Bytes;

namespace {

// Little-endian bytes.
struct TLe {
  Bytes B;
  TLe& Raw(std::string_view s) {
    B.insert(B.end(), s.begin(), s.end());
    return *this;
  }
  TLe& U16(uint32_t v) {
    B.insert(B.end(), {uint8_t(v), uint8_t(v >> 8)});
    return *this;
  }
  TLe& U32(uint32_t v) {
    B.insert(B.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    return *this;
  }
  TLe& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    return U16(tag).U16(type).U32(count).U32(value);
  }
};

// A maker-note directory whose entries lead outside: a huge count, a text
// far away, sub-directories (IFD type and the LONG pointers the makes use)
// beyond the block, and one sound value. `entries` may claim more entries
// than follow.
Bytes HostileDirectory(uint16_t entries = 7) {
  TLe d;
  d.U16(entries)
      .Entry(0x0001, 3, 0x40000000u, 0x7FFFFFF0u)
      .Entry(0x0002, 2, 20, 0xFFFFFF00u)
      .Entry(0x0003, 13, 1, 0x7FFFFFFFu)
      .Entry(0x0011, 4, 1, 0xFFFFFFF0u)   // Nikon preview directory
      .Entry(0x2010, 4, 1, 0xFFFFFFF0u)   // Olympus equipment directory
      .Entry(0x2020, 13, 1, 0x00000008u)  // Olympus camera settings: the note's own start
      .Entry(0x0004, 3, 1, 5)
      .U32(0xFFFFFFF0u);
  return d.B;
}

struct TMake {
  const char* Make;
  std::string Header;  // bytes before the directory
};

std::vector<TMake> Makes() {
  using namespace std::string_literals;
  return {
      {"Canon", ""},
      {"CASIO COMPUTER CO.,LTD", "QVC\0\0\0"s},
      {"EPSON", "EPSON\0\1\0"s},
      {"FUJIFILM", "FUJIFILM\x0C\0\0\0"s},
      {"KONICA MINOLTA", ""},
      {"NIKON CORPORATION", "Nikon\0\2\x10\0\0II*\0\x08\0\0\0"s},
      {"NIKON", "Nikon\0\1\0"s},
      {"OLYMPUS OPTICAL CO.,LTD", "OLYMP\0\1\0"s},
      {"OLYMPUS CORPORATION", "OLYMPUS\0II\3\0"s},
      {"SANYO Electric Co.,Ltd.", "SANYO\0\1\0"s},
  };
}

// An EXIF block: IFD0 with Make, Orientation and the EXIF pointer; the EXIF
// directory with DateTimeOriginal and the maker note.
Bytes ExifBlock(const std::string& make, const Bytes& note) {
  const uint32_t makeAt = 8 + 2 + 3 * 12 + 4;  // 50
  const uint32_t makeSize = uint32_t(make.size() + 1 + (make.size() + 1) % 2);
  const uint32_t exifAt = makeAt + makeSize;
  const uint32_t dateAt = exifAt + 2 + 2 * 12 + 4;
  const uint32_t noteAt = dateAt + 20;
  TLe b;
  b.Raw(std::string_view("Exif\0\0II*\0\x08\0\0\0", 14));
  b.U16(3)
      .Entry(0x010F, 2, uint32_t(make.size() + 1), makeAt)
      .Entry(0x0112, 3, 1, 6)
      .Entry(0x8769, 4, 1, exifAt)
      .U32(0);
  b.Raw(make).B.resize(6 + exifAt, 0);
  b.U16(2).Entry(0x9003, 2, 20, dateAt).Entry(0x927C, 7, uint32_t(note.size()), noteAt).U32(0);
  b.Raw(std::string_view("2021:02:03 04:05:06\0", 20));
  b.B.insert(b.B.end(), note.begin(), note.end());
  return b.B;
}

}  // namespace

TEST(MakerNoteHostile, NotesPointingOutsideLoadWithWarningsOnly) {
  for (const TMake& m : Makes()) {
    for (const uint16_t entries : {uint16_t(7), uint16_t(500)}) {
      SCOPED_TRACE(testing::Message() << m.Make << ", " << entries << " entries");
      Bytes note(m.Header.begin(), m.Header.end());
      const Bytes dir = HostileDirectory(entries);
      note.insert(note.end(), dir.begin(), dir.end());
      jpegtest::TJpegBuilder jpeg;
      jpeg.Segment(0xE1, ExifBlock(m.Make, note)).Frame(8, 8).Scan();
      TImgInfo info;
      TImgMemoryStream stream(jpeg.Get());
      ASSERT_NO_THROW(info.LoadFromStream(stream));
      ASSERT_TRUE(info.HasExif());
      EXPECT_EQ(info.ExifData->GetOrientation(), 6);
      EXPECT_EQ(info.ExifData->FindTagByID(0x87699003)->GetAsString().substr(0, 10), "2021-02-03");
      const TTag* kept = info.ExifData->FindTagByID(0x8769927C);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->RawData, note);
      // A reader that read the directory met its faults as warnings.
      bool noteRead = false;
      for (int i = 0; i < info.ExifData->GetTagCount(); ++i)
        noteRead |= (info.ExifData->GetTagByIndex(i)->TagID >> 16) == 0x927C;
      EXPECT_TRUE(!noteRead || info.HasWarnings()) << "maker-note tags read without a warning";
      // The copy's segment holds the note, perhaps with a warning that its
      // offsets could not be proven.
      TExifWriter writer(info);
      TImgMemoryStream out;
      ASSERT_NO_THROW(writer.WriteToStream(out, ifJpeg));
      EXPECT_LE(out.Size(), int64_t(jpeg.Get().size()) + 64);
    }
  }
}

namespace {

// Bytes in either byte order.
struct TOrdered {
  bool Be = false;
  Bytes B;
  TOrdered& Raw(std::string_view s) {
    B.insert(B.end(), s.begin(), s.end());
    return *this;
  }
  TOrdered& U16(uint32_t v) {
    B.insert(B.end(), {uint8_t(Be ? v >> 8 : v), uint8_t(Be ? v : v >> 8)});
    return *this;
  }
  TOrdered& U32(uint32_t v) { return Be ? U16(v >> 16).U16(v & 0xFFFF) : U16(v & 0xFFFF).U16(v >> 16); }
  TOrdered& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    return U16(tag).U16(type).U32(count).U32(value);
  }
};

// The header forms of the makes with where their offsets count from.
struct TForm {
  const char* Make;
  std::string Header;
  bool BigEndian;
  int64_t Origin;  // where offsets count from: -1 the TIFF header, else this place in the note
};

std::vector<TForm> Forms() {
  using namespace std::string_literals;
  return {
      {"Canon", "", false, -1},
      {"CASIO COMPUTER CO.,LTD", "QVC\0\0\0"s, true, -1},
      {"EPSON", "EPSON\0\1\0"s, false, -1},
      {"FUJIFILM", "FUJIFILM\x0C\0\0\0"s, false, 0},
      {"KONICA MINOLTA", "", false, -1},
      {"NIKON CORPORATION", "Nikon\0\2\x10\0\0II*\0\x08\0\0\0"s, false, 10},
      {"OLYMPUS OPTICAL CO.,LTD", "OLYMP\0\1\0"s, false, -1},
      {"OLYMPUS CORPORATION", "OLYMPUS\0II\3\0"s, false, 0},
      {"SANYO Electric Co.,Ltd.", "SANYO\0\1\0"s, false, -1},
  };
}

// Where a note built for ExifBlock stands (from the TIFF header), and the
// value of an offset to `inNote` bytes into it in the make's form.
uint32_t NoteAt(const std::string& make) {
  const uint32_t exifAt = 50 + uint32_t(make.size() + 1 + (make.size() + 1) % 2);
  return exifAt + 2 + 2 * 12 + 4 + 20;
}
uint32_t NoteOffset(const TForm& f, uint32_t inNote) {
  return f.Origin < 0 ? NoteAt(f.Make) + inNote : inNote - uint32_t(f.Origin);
}

}  // namespace

// A note's sub-directory entry (type IFD) numbered like a directory of the
// photo's own EXIF data (the EXIF directory, IFD0, IFD1, GPS) must not put
// the tags it holds into that directory: the photo's date and orientation
// stay the ones its EXIF directories state (exiftool reads them so too).
TEST(MakerNoteHostile, SubDirectoriesNumberedLikeExifDirectoriesLeaveTheExifTags) {
  for (const TForm& f : Forms()) {
    for (const uint16_t dir : {uint16_t(0x8769), uint16_t(0x0001), uint16_t(0x0002), uint16_t(0x8825)}) {
      SCOPED_TRACE(testing::Message() << f.Make << ", directory $" << std::hex << dir);
      const std::string make = f.Make;
      const uint32_t h = uint32_t(f.Header.size());
      auto offset = [&](uint32_t inNote) { return NoteOffset(f, inNote); };
      // The note's directory: one sub-directory; in it a date, an orientation,
      // a GPS latitude reference and a thumbnail offset, each in its own number.
      TOrdered n{f.BigEndian, {}};
      n.Raw(f.Header);
      n.U16(1).Entry(dir, 13, 1, offset(h + 18)).U32(0);
      n.U16(4)
          .Entry(0x0001, 2, 2, uint32_t(f.BigEndian ? 0x53000000 : 0x53))  // "S"
          .Entry(0x0112, 3, 1, f.BigEndian ? 0x00010000u : 1u)
          .Entry(0x0201, 4, 1, 8)
          .Entry(0x9003, 2, 20, offset(h + 18 + 2 + 4 * 12 + 4))
          .U32(0);
      n.Raw(std::string_view("1999:09:09 09:09:09\0", 20));
      jpegtest::TJpegBuilder jpeg;
      jpeg.Segment(0xE1, ExifBlock(make, n.B)).Frame(8, 8).Scan();
      TImgInfo info;
      TImgMemoryStream stream(jpeg.Get());
      ASSERT_NO_THROW(info.LoadFromStream(stream));
      ASSERT_TRUE(info.HasExif());
      const TExifData& data = *info.ExifData;
      EXPECT_EQ(data.GetOrientation(), 6);
      EXPECT_EQ(data.FindTagByID(0x87699003)->GetAsString().substr(0, 10), "2021-02-03");
      for (const uint32_t id : {0x00010001u, 0x00010201u, 0x00019003u, 0x00020112u, 0x00020201u,
                                0x00029003u, 0x87690001u, 0x87690112u, 0x87690201u, 0x88250001u,
                                0x88250112u, 0x88259003u})
        EXPECT_EQ(data.FindTagByID(id), nullptr) << std::hex << id;
    }
  }
}

// A note whose sub-directories each start at their own entry: read from
// there, each runs to the block's end. The walk stops once it has read more
// entries than the block has room for; the photo's tags stay.
TEST(MakerNoteHostile, SubDirectoriesStartingInsideOneAnotherEndTheWalk) {
  for (const TForm& f : Forms()) {
    SCOPED_TRACE(f.Make);
    const uint32_t h = uint32_t(f.Header.size());
    constexpr uint32_t n = 1500;
    TOrdered note{f.BigEndian, {}};
    note.Raw(f.Header).U16(n);
    for (uint32_t i = 0; i < n; ++i) note.Entry(0x1500, 13, 1, NoteOffset(f, h + 2 + 12 * i));
    note.U32(0);
    jpegtest::TJpegBuilder jpeg;
    jpeg.Segment(0xE1, ExifBlock(f.Make, note.B)).Frame(8, 8).Scan();
    TImgInfo info;
    TImgMemoryStream stream(jpeg.Get());
    ASSERT_NO_THROW(info.LoadFromStream(stream));
    ASSERT_TRUE(info.HasExif());
    EXPECT_EQ(info.ExifData->GetOrientation(), 6);
    EXPECT_LT(info.Warnings.size(), 2000u);
  }
}
