#pragma once
// Notes of Canon, Casio, Epson and Fuji built from bytes inside small photos,
// and the looks at what was read that their tests share: values compared
// with exiftool, value tags split out of arrays, damaged copies of a note.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ExifReadTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgMakerNotesCanon.h"
#include "exif/imgMakerNotesCasio.h"
#include "exif/imgMakerNotesFuji.h"
#include "exif/imgMetadata.h"

namespace mncacef {

using jpegtest::Bytes;

constexpr uint32_t kNote = 0x927C0000;

inline std::string Sample(const std::string& name) {
  return std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/" + name;
}

// ---------------------------------------------------------------------------
// Notes and photos built from bytes

inline void Put16(Bytes& b, size_t at, uint32_t v, bool be) {
  b[at] = uint8_t(be ? v >> 8 : v);
  b[at + 1] = uint8_t(be ? v : v >> 8);
}
inline uint32_t b16be(const Bytes& b, size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }
inline uint32_t b16le(const Bytes& b, size_t at) { return uint32_t(b[at + 1]) << 8 | b[at]; }
inline void Put32(Bytes& b, size_t at, uint32_t v, bool be) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (be ? 24 - 8 * i : 8 * i));
}

// One IFD with its value area behind it.
class TIfd {
 public:
  explicit TIfd(bool bigEndian) : FBig(bigEndian) {}
  TIfd& Raw(uint16_t tag, uint16_t type, uint32_t count, Bytes data) {
    FEntries.push_back({tag, type, count, std::move(data)});
    return *this;
  }
  TIfd& Shorts(uint16_t tag, const std::vector<uint32_t>& values, uint16_t type = 3) {
    Bytes d(values.size() * 2);
    for (size_t i = 0; i < values.size(); ++i) Put16(d, 2 * i, values[i], FBig);
    return Raw(tag, type, uint32_t(values.size()), d);
  }
  TIfd& Longs(uint16_t tag, const std::vector<uint32_t>& values, uint16_t type = 4) {
    Bytes d(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) Put32(d, 4 * i, values[i], FBig);
    return Raw(tag, type, uint32_t(values.size()), d);
  }
  TIfd& Rational(uint16_t tag, uint32_t num, uint32_t den) {
    Bytes d(8);
    Put32(d, 0, num, FBig);
    Put32(d, 4, den, FBig);
    return Raw(tag, 5, 1, d);
  }
  TIfd& Text(uint16_t tag, const std::string& text, size_t size = 0) {
    Bytes d(text.begin(), text.end());
    d.resize(std::max(size, text.size() + 1), 0);
    return Raw(tag, 2, uint32_t(d.size()), d);
  }
  // The IFD's bytes; value offsets are `base` + their place in the result.
  Bytes Build(uint32_t base) const {
    Bytes b(2 + 12 * FEntries.size() + 4, 0);
    Put16(b, 0, uint32_t(FEntries.size()), FBig);
    for (size_t i = 0; i < FEntries.size(); ++i) {
      const TEntry& e = FEntries[i];
      const size_t at = 2 + 12 * i;
      Put16(b, at, e.Tag, FBig);
      Put16(b, at + 2, e.Type, FBig);
      Put32(b, at + 4, e.Count, FBig);
      if (e.Data.size() <= 4) {
        std::copy(e.Data.begin(), e.Data.end(), b.begin() + long(at + 8));
      } else {
        Put32(b, at + 8, base + uint32_t(b.size()), FBig);
        b.insert(b.end(), e.Data.begin(), e.Data.end());
        if (b.size() % 2) b.push_back(0);
      }
    }
    return b;
  }

 private:
  struct TEntry {
    uint16_t Tag, Type;
    uint32_t Count;
    Bytes Data;
  };
  bool FBig;
  std::vector<TEntry> FEntries;
};

// The maker note's bytes, given where they stand (offset from the TIFF header).
using TNoteMaker = std::function<Bytes(uint32_t noteOffset)>;

// An APP1 payload: IFD0 with Make and the EXIF pointer, the EXIF IFD with
// the maker note, then the note.
inline Bytes ExifWithNote(bool bigEndian, const std::string& make, const TNoteMaker& note) {
  Bytes tiff = {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I'), 0, 0, 0, 0, 0, 0};
  Put16(tiff, 2, 42, bigEndian);
  Put32(tiff, 4, 8, bigEndian);
  Bytes makeText(make.begin(), make.end());
  makeText.resize(make.size() + 1 + (make.size() + 1) % 2, 0);
  const uint32_t makeAt = 8 + 2 + 24 + 4;
  const uint32_t exifAt = makeAt + uint32_t(makeText.size());
  const uint32_t noteAt = exifAt + 2 + 12 + 4;
  const Bytes noteBytes = note(noteAt);
  TIfd ifd0(bigEndian);
  ifd0.Raw(0x010F, 2, uint32_t(make.size() + 1), {}).Longs(0x8769, {exifAt});
  Bytes b0 = ifd0.Build(8);
  Put32(b0, 2 + 8, makeAt, bigEndian);  // Make's text follows the IFD
  tiff.insert(tiff.end(), b0.begin(), b0.end());
  tiff.insert(tiff.end(), makeText.begin(), makeText.end());
  Bytes exif(18, 0);
  Put16(exif, 0, 1, bigEndian);
  Put16(exif, 2, 0x927C, bigEndian);
  Put16(exif, 4, 7, bigEndian);
  Put32(exif, 6, uint32_t(noteBytes.size()), bigEndian);
  Put32(exif, 10, noteAt, bigEndian);
  tiff.insert(tiff.end(), exif.begin(), exif.end());
  tiff.insert(tiff.end(), noteBytes.begin(), noteBytes.end());
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  return app1;
}

using exiftest::JpegWithApp1;
using exiftest::LoadPhotoBytes;

using jpegtest::Written;

// ---------------------------------------------------------------------------
// Looking at what was read

inline const TTag* NoteTag(const TImgInfo& info, uint16_t number) {
  return info.ExifData ? info.ExifData->FindTagByID(kNote | number) : nullptr;
}

// The value tag split out of a setting array, or nullptr.
inline const TTag* ValueTag(const TImgInfo& info, uint16_t arrayTag, int32_t index) {
  if (!info.ExifData) return nullptr;
  for (int i = 0; i < info.ExifData->GetTagCount(); ++i) {
    const TTag* tag = info.ExifData->GetTagByIndex(i);
    if (tag->TagID != arrayTag) continue;
    if (auto* t = dynamic_cast<const TMakerNoteIntegerTag*>(tag); t && t->Index == index) return t;
    if (auto* t = dynamic_cast<const TMakerNoteFloatTag*>(tag); t && t->Index == index) return t;
  }
  return nullptr;
}

inline int CountValueTags(const TImgInfo& info, uint16_t arrayTag) {
  int n = 0;
  for (int i = 0; info.ExifData && i < info.ExifData->GetTagCount(); ++i) {
    const TTag* tag = info.ExifData->GetTagByIndex(i);
    if (tag->TagID == arrayTag && (dynamic_cast<const TMakerNoteIntegerTag*>(tag) ||
                                   dynamic_cast<const TMakerNoteFloatTag*>(tag)))
      ++n;
  }
  return n;
}

inline std::vector<std::pair<uint32_t, std::string>> NoteTagTexts(const TImgInfo& info) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (int i = 0; info.ExifData && i < info.ExifData->GetTagCount(); ++i) {
    const TTag* tag = info.ExifData->GetTagByIndex(i);
    if ((tag->TagID & 0xFFFF0000u) == kNote || tag->TagID <= 0xFFFF)
      out.emplace_back(tag->TagID, tag->Name + "=" + tag->GetAsString());
  }
  return out;
}

// exiftool's raw values ("-v" output) of the entries of binary maker-note
// sub-directories such as Canon's setting arrays, by exiftool's name.
inline std::map<std::string, std::string> ExiftoolBinaryValues(const std::string& file) {
  const std::string out = jpegtest::RunCommand("exiftool -v2 " + jpegtest::Quote(file));
  std::map<std::string, std::string> values;
  static const std::regex line(R"(^ *(\| )+([A-Za-z0-9]+) = (.*)$)");
  std::istringstream in(out);
  std::string l;
  std::smatch m;
  while (std::getline(in, l))
    if (std::regex_match(l, m, line)) values.emplace(m[2], m[3]);
  return values;
}

inline const exiftest::TToolTag* ToolTag(const std::vector<exiftest::TToolTag>& tags,
                                  const std::string& name) {
  for (const exiftest::TToolTag& t : tags)
    if (t.Name == name) return &t;
  return nullptr;
}

// Our raw value of an IFD tag equals exiftool's -n value.
inline void ExpectSameValue(const TTag* tag, const exiftest::TToolTag* tool) {
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(tool, nullptr);
  if (tag->TagType == ttString) {
    EXPECT_EQ(exiftest::RawText(*tag), exiftest::ToolText(tool->Value));
    return;
  }
  std::vector<double> want;
  ASSERT_TRUE(exiftest::ToolNumbers(tool->Value, want)) << tool->Value.S;
  const std::vector<double> got = exiftest::RawNumbers(*tag);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9);
}

// Every tag of our note whose number exiftool's group holds has exiftool's
// raw value, except the numbers exiftool converts even with -n (`converted`);
// returns how many were compared. (A name that stands twice in exiftool's
// group is listed once.)
inline int CompareByNumber(const TImgInfo& info, const std::string& file, const std::string& group,
                    std::initializer_list<uint16_t> converted = {}) {
  const std::vector<exiftest::TToolTag> tool = exiftest::ExiftoolGroupTags(file, group);
  int compared = 0;
  for (const exiftest::TToolTag& t : tool) {
    if (std::find(converted.begin(), converted.end(), uint16_t(t.ID)) != converted.end()) continue;
    const TTag* tag = NoteTag(info, uint16_t(t.ID));
    if (tag == nullptr || tag->TagType == ttUndefined) continue;
    SCOPED_TRACE(t.Name);
    ExpectSameValue(tag, &t);
    ++compared;
  }
  return compared;
}

// A Canon note with camera settings of `settings` elements, focal length,
// shot info and the text and number tags, in the byte order given.
inline Bytes CanonPhoto(bool bigEndian, size_t settings = 35) {
  return JpegWithApp1(ExifWithNote(bigEndian, "Canon", [=](uint32_t at) {
    std::vector<uint32_t> cs(settings);
    for (size_t i = 0; i < settings; ++i) cs[i] = uint32_t(i * 3);
    cs[0] = uint32_t(2 * settings);  // element 0 holds the array's size in bytes
    if (settings > 2) cs[2] = 25;  // self-timer 2.5 s
    if (settings > 3) cs[3] = 5;   // Superfine
    if (settings > 13) cs[13] = 0xFFFF;  // low contrast
    if (settings > 19) cs[19] = 0x3001;
    std::vector<uint32_t> shot(29);
    for (size_t i = 0; i < shot.size(); ++i) shot[i] = uint32_t(1000 + i);
    shot[0] = uint32_t(2 * shot.size());
    shot[15] = 65504;  // -1 EV
    shot[26] = 250;
    return TIfd(bigEndian)
        .Shorts(0x0001, cs)
        .Shorts(0x0002, {2, 682, 286, 215})
        .Shorts(0x0004, shot)
        .Text(0x0006, "IMG:PowerShot Test JPEG", 32)
        .Text(0x0007, "Firmware Version 1.23", 24)
        .Longs(0x0008, {1171771})
        .Text(0x0009, "A. Owner", 32)
        .Longs(0x000C, {0x1234ABCD})
        .Shorts(0x0005, {12, 0, 3, 0, 0, 1})
        .Build(at);
  }));
}

// A "FUJIFILM" note: little-endian IFD at `ifdAt`, offsets from the note's start.
inline Bytes FujiNote(uint32_t ifdAt = 12) {
  TIfd ifd(false);
  ifd.Raw(0x0000, 7, 4, {'0', '1', '3', '0'})
      .Text(0x1000, "NORMAL ", 8)
      .Shorts(0x1001, {3})
      .Shorts(0x1002, {256})
      .Shorts(0x1010, {1})
      .Rational(0x1011, 1, 3)
      .Shorts(0x1021, {1})
      .Shorts(0x1031, {2})
      .Shorts(0x1400, {3});
  Bytes note = {'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M', 0, 0, 0, 0};
  Put32(note, 8, ifdAt, false);
  note.resize(ifdAt, 0);
  const Bytes b = ifd.Build(ifdAt);
  note.insert(note.end(), b.begin(), b.end());
  return note;
}

// Where a photo's maker note stands in the JPEG's bytes.
struct TNoteSpan {
  size_t Tiff = 0;   // the TIFF header's position
  size_t Start = 0;  // the note's first byte
  size_t Size = 0;
  bool BigEndian = false;
};

inline TNoteSpan FindNote(const Bytes& jpeg) {
  TImgInfo info;
  LoadPhotoBytes(info, jpeg);
  TNoteSpan span;
  const uint8_t sig[] = {'E', 'x', 'i', 'f', 0, 0};
  const auto at = std::search(jpeg.begin(), jpeg.end(), std::begin(sig), std::end(sig));
  const auto* note = info.ExifData ? dynamic_cast<const TReadMakerNoteTag*>(
                                         info.ExifData->FindTagByID(0x8769927C))
                                   : nullptr;
  if (at == jpeg.end() || note == nullptr) {
    ADD_FAILURE() << "no maker note";
    return span;
  }
  span.Tiff = size_t(at - jpeg.begin()) + 6;
  span.Start = span.Tiff + size_t(note->OriginalOffset);
  span.Size = note->RawData.size();
  span.BigEndian = jpeg[span.Tiff] == 'M';
  return span;
}

// Loads the damaged photo: no exception, the IFD0 make still there.
inline void ExpectLoadsWithWarningsOnly(const Bytes& jpeg, const std::string& what) {
  SCOPED_TRACE(what);
  TImgInfo info;
  ASSERT_NO_THROW(LoadPhotoBytes(info, jpeg));
  ASSERT_TRUE(info.ExifData);
  EXPECT_NE(info.ExifData->FindTagByID(0x0001010F), nullptr);
  for (int i = 0; i < info.ExifData->GetTagCount(); ++i) {
    TTag* tag = info.ExifData->GetTagByIndex(i);
    try {
      (void)tag->GetAsString();
    } catch (const EImgMeta&) {
      // A value the tag's class cannot show is not a crash.
    }
  }
}

// Flipped bytes, huge counts, offsets outside, a directory that points to
// itself, and the file cut inside the note. The note's IFD stands at
// `ifdStart` in the note, in the photo's byte order unless one is given.
inline void MutateNote(const Bytes& jpeg, size_t ifdStart, std::optional<bool> noteBigEndian = {}) {
  TNoteSpan n = FindNote(jpeg);
  if (noteBigEndian) n.BigEndian = *noteBigEndian;
  ASSERT_GT(n.Size, ifdStart + 2);
  const size_t ifd = n.Start + ifdStart;
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int round = 0; round < 150; ++round) {
    Bytes b = jpeg;
    const int flips = 1 + int(next() % 6);
    for (int k = 0; k < flips; ++k) b[n.Start + next() % n.Size] = uint8_t(next());
    ExpectLoadsWithWarningsOnly(b, "flipped bytes, round " + std::to_string(round));
  }
  {
    Bytes b = jpeg;
    Put16(b, ifd, 0xFFFF, n.BigEndian);
    ExpectLoadsWithWarningsOnly(b, "entry count 65535");
  }
  const size_t entries = size_t(n.BigEndian ? b16be(jpeg, ifd) : b16le(jpeg, ifd));
  for (size_t e = 0; e < entries && ifdStart + 2 + 12 * (e + 1) <= n.Size; ++e) {
    const size_t at = ifd + 2 + 12 * e;
    Bytes outside = jpeg;
    Put32(outside, at + 4, 0x7FFFFFFF, n.BigEndian);
    Put32(outside, at + 8, 0xFFFFFFF0, n.BigEndian);
    ExpectLoadsWithWarningsOnly(outside, "count and offset outside, entry " + std::to_string(e));
    Bytes cycle = jpeg;
    Put16(cycle, at + 2, 13, n.BigEndian);
    Put32(cycle, at + 4, 1, n.BigEndian);
    Put32(cycle, at + 8, uint32_t(ifd - n.Tiff), n.BigEndian);
    ExpectLoadsWithWarningsOnly(cycle, "directory pointing to itself, entry " + std::to_string(e));
  }
  for (size_t cut = n.Start; cut < n.Start + n.Size; cut += 1 + n.Size / 40)
    ExpectLoadsWithWarningsOnly(Bytes(jpeg.begin(), jpeg.begin() + long(cut)),
                                "cut at " + std::to_string(cut));
}

// The photo's EXIF segment alone, in a JPEG of its own.
inline Bytes ExifSegmentOf(const std::string& file) {
  for (const jpegtest::TSeg& seg : jpegtest::Split(jpegtest::ReadFile(file)))
    if (seg.Type == 0xE1) return JpegWithApp1(Bytes(seg.Whole.begin() + 4, seg.Whole.end()));
  ADD_FAILURE() << "no APP1 in " << file;
  return {};
}

inline Bytes Prefixed(std::string_view header, const Bytes& rest) {
  Bytes b(header.begin(), header.end());
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

using namespace std::string_view_literals;

// A first-version note: a big-endian IFD at the note's first byte.
inline Bytes CasioNote1(uint32_t at) {
  return TIfd(true)
      .Shorts(0x0001, {3})
      .Shorts(0x0002, {3})
      .Shorts(0x0003, {2})
      .Shorts(0x0004, {4})
      .Shorts(0x0005, {13})
      .Longs(0x0006, {1500})
      .Shorts(0x0007, {2})
      .Longs(0x000A, {0x20000})
      .Shorts(0x000B, {2})
      .Shorts(0x000C, {1})
      .Shorts(0x000D, {0})
      .Shorts(0x0014, {6})
      .Shorts(0x0017, {3})
      .Shorts(0x0019, {2})
      .Build(at);
}

// A second-version note: "QVC" and three zero bytes, the IFD at 6.
inline Bytes CasioNote2(uint32_t at) {
  return Prefixed("QVC\0\0\0"sv, TIfd(true)
                                     .Shorts(0x0002, {640, 480})
                                     .Shorts(0x0008, {2})
                                     .Shorts(0x0009, {5})
                                     .Shorts(0x000D, {1})
                                     .Shorts(0x0014, {4})
                                     .Shorts(0x0019, {1})
                                     .Rational(0x001D, 63, 10)
                                     .Shorts(0x0020, {2})
                                     .Text(0x3006, "Tokyo")
                                     .Shorts(0x3002, {3})
                                     .Shorts(0x3014, {200})
                                     .Build(at + 6));
}

inline Bytes EpsonIfd(bool bigEndian, uint32_t at) {
  return TIfd(bigEndian)
      .Shorts(0x0200, {1})
      .Shorts(0x0201, {2})
      .Shorts(0x0202, {1})
      .Shorts(0x0204, {100})
      .Text(0x020A, "Holiday photo")
      .Shorts(0x020B, {2048})
      .Shorts(0x020C, {1536})
      .Build(at);
}

}  // namespace mncacef
