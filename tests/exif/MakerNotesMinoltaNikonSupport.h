#pragma once
// Helpers of the Minolta and Nikon maker-note tests: notes and photos built
// from bytes, the comparison of a note's tags with exiftool's reading, and
// damaged copies of notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ExifReadTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgMakerNotesMinolta.h"
#include "exif/imgMakerNotesNikon.h"
#include "exif/imgMetadata.h"
#include "platform/RuntimeText.h"

namespace mnfix {

using jpegtest::Bytes;
using namespace std::literals;

inline const std::string kSamples = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/";

// A tag of the maker note: an entry of its directory (ValueName empty) or a
// value tag split out of the array entry `Tag` (found by its name).
struct TNoteTag {
  std::string Tool;  // exiftool's name in its maker-note group
  uint16_t Tag = 0;
  std::string ValueName;
  // Also compare our decoded text with exiftool's printed one (numbers with
  // a lookup or a text class; exiftool prints Nikon's own texts recased).
  bool CompareText = true;
};
inline TNoteTag Dir(const char* tool, uint16_t tag, bool compareText = true) {
  return {tool, tag, "", compareText};
}
// A value tag of the same name as exiftool's.
inline TNoteTag Val(const char* name, uint16_t arrayTag, bool compareText = true) {
  return {name, arrayTag, name, compareText};
}

// Directory tags have the ID $927C0000 + tag number; value tags the array's
// tag number with `valueIdBase` in the high word.
inline const TTag* FindNoteTag(const TExifData& data, const TNoteTag& want, uint32_t valueIdBase) {
  const uint32_t id = (want.ValueName.empty() ? 0x927C0000 : valueIdBase) | want.Tag;
  for (int i = 0; i < data.GetTagCount(); ++i) {
    const TTag* tag = data.GetTagByIndex(i);
    if (tag->TagID != id) continue;
    const bool isValue = dynamic_cast<const TMakerNoteIntegerTag*>(tag) != nullptr ||
                         dynamic_cast<const TMakerNoteFloatTag*>(tag) != nullptr ||
                         dynamic_cast<const TMakerNoteStringTag*>(tag) != nullptr;
    if (want.ValueName.empty() ? !isValue : isValue && tag->Name == want.ValueName) return tag;
  }
  return nullptr;
}

inline const exiftest::TToolTag* FindTool(const std::vector<exiftest::TToolTag>& tags,
                                          const std::string& name) {
  for (const exiftest::TToolTag& t : tags)
    if (t.Name == name) return &t;
  return nullptr;
}

// Loads the file and compares each listed tag with exiftool's reading of the
// maker-note group: the raw value (exiftool -n) and, where asked, the text.
// `valueIdBase`: the high word of the value tags' IDs (Nikon: the maker-note
// word; Minolta: none, their ID is the array's tag number). `outside`: the
// entries whose values reach past the note's bytes, skipped with a warning
// each (exiftool reads them from the bytes after the note).
inline void ExpectNoteAgreesWithExiftool(const std::string& file, const std::string& group,
                                         const std::vector<TNoteTag>& list, uint32_t valueIdBase,
                                         const std::vector<uint16_t>& outside = {}) {
  SCOPED_TRACE(file);
  TImgInfo info;
  ASSERT_NO_THROW(info.LoadFromFile(file));
  ASSERT_TRUE(info.ExifData);
  ASSERT_EQ(info.Warnings.size(), outside.size()) << info.GetWarnings();
  for (size_t i = 0; i < outside.size(); ++i) {
    EXPECT_NE(info.Warnings[i].find(Format("tag $%.4x", {int64_t{outside[i]}})), std::string::npos);
    EXPECT_NE(info.Warnings[i].find("outside the maker note"), std::string::npos);
    EXPECT_EQ(info.ExifData->FindTagByID(0x927C0000u | outside[i]), nullptr);
  }
  const auto numeric = exiftest::ExiftoolGroupTags(file, group, true);
  const auto printed = exiftest::ExiftoolGroupTags(file, group, false);
  ASSERT_FALSE(numeric.empty());
  for (const TNoteTag& want : list) {
    SCOPED_TRACE(want.Tool);
    const exiftest::TToolTag* n = FindTool(numeric, want.Tool);
    const exiftest::TToolTag* p = FindTool(printed, want.Tool);
    ASSERT_TRUE(n != nullptr && p != nullptr) << "exiftool lacks the tag";
    const TTag* tag = FindNoteTag(*info.ExifData, want, valueIdBase);
    ASSERT_NE(tag, nullptr);
    if (tag->TagType == ttString || tag->TagType == ttUndefined) {
      EXPECT_EQ(exiftest::RawText(*tag), exiftest::ToolText(n->Value));
    } else {
      std::vector<double> expected;
      ASSERT_TRUE(exiftest::ToolNumbers(n->Value, expected));
      const std::vector<double> got = exiftest::RawNumbers(*tag);
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6 * std::max(1.0, std::fabs(expected[i])));
    }
    if (want.CompareText && tag->TagType != ttString) {
      EXPECT_EQ(tag->GetAsString(), exiftest::ToolText(p->Value));
    }
  }
}

// Bytes in one byte order.
struct TOrderedBytes {
  Bytes B;
  bool BigEndian = false;
  TOrderedBytes& U16(uint32_t v) {
    if (BigEndian)
      B.insert(B.end(), {uint8_t(v >> 8), uint8_t(v)});
    else
      B.insert(B.end(), {uint8_t(v), uint8_t(v >> 8)});
    return *this;
  }
  TOrderedBytes& U32(uint32_t v) {
    U16(BigEndian ? v >> 16 : v & 0xFFFF);
    return U16(BigEndian ? v & 0xFFFF : v >> 16);
  }
  TOrderedBytes& Text(std::string_view t) {
    B.insert(B.end(), t.begin(), t.end());
    return *this;
  }
  // An entry whose value field holds up to 4 bytes as given, in file order.
  TOrderedBytes& Entry(uint16_t tag, uint16_t type, uint32_t count, Bytes field) {
    U16(tag).U16(type).U32(count);
    field.resize(4, 0);
    B.insert(B.end(), field.begin(), field.end());
    return *this;
  }
  TOrderedBytes& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t offset) {
    return U16(tag).U16(type).U32(count).U32(offset);
  }
};

// One directory entry of a note: its value bytes (in the note's byte order)
// stand in the entry when they fit, else after the directory.
struct TNoteEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  Bytes Value;
};

inline uint32_t ElementCount(const TNoteEntry& e) {
  return uint32_t(e.Value.size() / TagElementSizeOf(e.Type));
}

// A directory with its values after it; offsets count from `base` (the
// directory stands at `at` from there).
inline Bytes Directory(const std::vector<TNoteEntry>& entries, bool bigEndian, uint32_t at) {
  TOrderedBytes d{{}, bigEndian};
  d.U16(uint32_t(entries.size()));
  uint32_t data = at + 2 + 12 * uint32_t(entries.size()) + 4;
  Bytes values;
  for (const TNoteEntry& e : entries) {
    if (e.Value.size() <= 4) {
      d.Entry(e.Tag, e.Type, ElementCount(e), e.Value);
    } else {
      d.Entry(e.Tag, e.Type, ElementCount(e), data + uint32_t(values.size()));
      values.insert(values.end(), e.Value.begin(), e.Value.end());
      if (values.size() % 2) values.push_back(0);
    }
  }
  d.U32(0);
  d.B.insert(d.B.end(), values.begin(), values.end());
  return d.B;
}

// The APP1 payload of a photo with make, model and a maker note; `note`
// receives the note's offset from the TIFF header.
inline Bytes PhotoApp1(std::string make, std::string model, bool bigEndian,
                       const std::function<Bytes(uint32_t)>& note) {
  make.push_back('\0');
  model.push_back('\0');
  TOrderedBytes t{{}, bigEndian};
  t.Text(bigEndian ? "MM" : "II").U16(42).U32(8);
  const uint32_t makeAt = 8 + 2 + 3 * 12 + 4;
  const uint32_t modelAt = makeAt + uint32_t(make.size());
  const uint32_t exifAt = modelAt + uint32_t(model.size()) + (modelAt + model.size()) % 2;
  const uint32_t noteAt = exifAt + 2 + 12 + 4;
  const Bytes n = note(noteAt);
  t.U16(3).Entry(0x010F, 2, uint32_t(make.size()), makeAt);
  t.Entry(0x0110, 2, uint32_t(model.size()), modelAt).Entry(0x8769, 4, 1, exifAt).U32(0);
  t.Text(make).Text(model);
  if (t.B.size() % 2) t.B.push_back(0);
  t.U16(1).Entry(0x927C, 7, uint32_t(n.size()), noteAt).U32(0);
  t.B.insert(t.B.end(), n.begin(), n.end());
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), t.B.begin(), t.B.end());
  return app1;
}

using exiftest::JpegWithApp1;
using exiftest::LoadPhotoBytes;

using jpegtest::Written;

inline size_t Find(const Bytes& b, std::string_view text) {
  const auto it = std::search(b.begin(), b.end(), text.begin(), text.end(),
                              [](uint8_t x, char c) { return x == uint8_t(c); });
  return it == b.end() ? std::string::npos : size_t(it - b.begin());
}

inline Bytes BigEndian32s(const std::vector<uint32_t>& values) {
  TOrderedBytes b{{}, true};
  for (uint32_t v : values) b.U32(v);
  return b.B;
}

// A Minolta note: version, the camera settings ($0003) and the quality.
inline std::function<Bytes(uint32_t)> MinoltaNote(const std::vector<uint32_t>& settings,
                                                  bool bigEndian) {
  return [=](uint32_t at) {
    return Directory({{0x0000, 7, {'M', 'L', 'T', '0'}},
                      {0x0003, 7, BigEndian32s(settings)},
                      {0x0102, 4, bigEndian ? Bytes{0, 0, 0, 2} : Bytes{2, 0, 0, 0}}},
                     bigEndian, at);
  };
}

inline std::vector<const TMakerNoteIntegerTag*> SettingTags(const TExifData& data) {
  std::vector<const TMakerNoteIntegerTag*> out;
  for (int i = 0; i < data.GetTagCount(); ++i)
    if (auto* t = dynamic_cast<const TMakerNoteIntegerTag*>(data.GetTagByIndex(i)))
      if (t->TagID == 0x0003) out.push_back(t);
  return out;
}

inline const TMakerNoteIntegerTag* SettingTag(const TExifData& data, const std::string& name) {
  for (const TMakerNoteIntegerTag* t : SettingTags(data))
    if (t->Name == name) return t;
  return nullptr;
}

inline std::vector<uint32_t> Settings(size_t n) {
  std::vector<uint32_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = uint32_t((i * 7) % 5);
  return s;
}

inline Bytes Ordered16(const std::vector<int32_t>& values, bool bigEndian) {
  TOrderedBytes b{{}, bigEndian};
  for (int32_t v : values) b.U16(uint32_t(v) & 0xFFFF);
  return b.B;
}

inline Bytes Ordered32(const std::vector<int32_t>& values, bool bigEndian) {
  TOrderedBytes b{{}, bigEndian};
  for (int32_t v : values) b.U32(uint32_t(v));
  return b.B;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes Chars(std::string_view t) { return Bytes(t.begin(), t.end()); }

// The entries of a note of the form with an embedded TIFF header, values in
// its byte order; `divisor` is the altitude's.
inline std::vector<TNoteEntry> NikonEntries(bool be, int32_t divisor = 10) {
  return {
      {0x0001, 7, Chars("0210")},
      {0x0004, 2, Chars("FINE  \0"sv)},
      {0x001B, 3, Ordered16({1, 6000, 4000, 4800, 3200, 600, 400}, be)},
      {0x001F, 7, Concat({Chars("0100"), {1, 0, 2, 0}})},
      {0x0024, 7, Concat({Ordered16({-300}, be), {1, 2}})},
      {0x0083, 1, {14}},
      {0x0084, 5, Ordered32({18, 1, 55, 1, 35, 10, 56, 10}, be)},
      // AFPointsInFocus is big-endian in notes of either order: Bottom.
      {0x0088, 7, Concat({{1, 2}, Ordered16({4}, true)})},
      {0x0089, 3, Ordered16({3}, be)},
      {0x00A7, 4, Ordered32({4242}, be)},
      {0x00B8, 7, Concat({Chars("0100"), Ordered16({1, 100, 1234}, be)})},
      {0x00BB, 7, Concat({Chars("0200\0"sv), {0xFF}})},
      {0x00C3, 7, Concat({Chars("0100\0\0"sv), Ordered32({-1234, divisor}, be)})},
      {0x0E22, 3, Ordered16({12, 12, 12, 0}, be)},
      {0x0200, 3, Ordered16({7}, be)},  // not in the table
  };
}

// "Nikon" 00, version 02 10 00 00, the embedded TIFF header and the IFD at 8.
inline Bytes NikonTiffNote(const std::vector<TNoteEntry>& entries, bool bigEndian) {
  TOrderedBytes b{Chars(std::string_view("Nikon\0\x02\x10\0\0", 10)), bigEndian};
  b.Text(bigEndian ? "MM" : "II").U16(42).U32(8);
  const Bytes dir = Directory(entries, bigEndian, 8);
  b.B.insert(b.B.end(), dir.begin(), dir.end());
  return b.B;
}

inline std::function<Bytes(uint32_t)> Fixed(const Bytes& note) {
  return [note](uint32_t) { return note; };
}

inline const TTag* ValueTag(const TExifData& data, uint32_t id, const std::string& name) {
  for (int i = 0; i < data.GetTagCount(); ++i) {
    const TTag* t = data.GetTagByIndex(i);
    if (t->TagID == id && t->Name == name) return t;
  }
  return nullptr;
}

// "Nikon" 00 01 00 and a directory at 8 (offsets from the photo's TIFF
// header), as early Coolpix cameras wrote it.
inline std::function<Bytes(uint32_t)> NikonPlainNote(bool bigEndian) {
  return [bigEndian](uint32_t at) {
    Bytes b = Chars("Nikon\0\x01\0"sv);
    const Bytes dir =
        Directory({{0x0003, 3, Ordered16({2}, bigEndian)}, {0x0007, 3, Ordered16({1}, bigEndian)}},
                  bigEndian, at + 8);
    b.insert(b.end(), dir.begin(), dir.end());
    return b;
  };
}

// A bare directory at the note's first byte.
inline std::function<Bytes(uint32_t)> NikonBareNote(bool bigEndian) {
  return [bigEndian](uint32_t at) {
    return Directory({{0x0004, 2, Chars("FINE\0"sv)}, {0x0005, 2, Chars("AUTO\0"sv)}}, bigEndian,
                     at);
  };
}

inline int MakerNoteTagCount(const TExifData& data) {
  int n = 0;
  for (int i = 0; i < data.GetTagCount(); ++i) n += (data.GetTagByIndex(i)->TagID >> 16) == 0x927C;
  return n;
}

// Which of the three tables the reader builds for the note (0: none).
inline int ChosenTable(const Bytes& note, const std::string& make, const std::string& model,
                       const std::string& exifVersion, TImgFormat format) {
  TImgInfo info;
  TNikonMakerNoteReader reader(info, 0, make, model, exifVersion, false);
  TImgMemoryStream stream(note);
  reader.StartPos = 0;
  reader.EndPos = int64_t(note.size());
  reader.ImgFormat = format;
  reader.BuildTagDefs(stream);
  EXPECT_EQ(stream.Position(), 0);
  const TTagDef* family = reader.TagDefs.FindByID(0x927C0002);
  if (reader.TagDefs.Count() == 0) return 0;
  if (family != nullptr && family->Name == "FamilyID") return 1;
  return reader.TagDefs.FindByID(0x927C0083) != nullptr ? 3 : 2;
}

struct TMutationSource {
  std::string Name;
  Bytes Jpeg;
  size_t NoteStart = 0;  // in the file
  size_t NoteSize = 0;
};

// The photos' notes, each found by its first bytes (a Minolta directory's
// first entry holds "MLT0" 10 bytes in).
inline std::vector<TMutationSource> MutationSources(
    std::vector<std::pair<std::string, Bytes>> photos) {
  std::vector<TMutationSource> out;
  for (auto& [name, jpeg] : photos) {
    const size_t nikon = Find(jpeg, "Nikon\0\x02"sv);
    const size_t minolta = Find(jpeg, "MLT0");
    const size_t start = nikon != std::string::npos ? nikon : minolta - 10;
    const size_t size = std::min<size_t>(1500, jpeg.size() - start - 1);
    out.push_back({name, std::move(jpeg), start, size});
  }
  return out;
}

inline Bytes SamplePhoto(const std::string& name) { return jpegtest::ReadFile(kSamples + name); }

// Damaged copies of each note (flipped bytes, far offsets and counts, small
// offsets that point back into the note, the file cut inside the note) load
// without raising, most with warnings.
inline void ExpectDamagedNotesLoad(const std::vector<TMutationSource>& sources) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (const TMutationSource& source : sources) {
    SCOPED_TRACE(source.Name);
    ASSERT_NE(source.NoteStart, std::string::npos);
    ASSERT_LT(source.NoteStart + source.NoteSize, source.Jpeg.size());
    int warned = 0;
    for (int round = 0; round < 150; ++round) {
      Bytes b = source.Jpeg;
      const size_t at = source.NoteStart + next(uint32_t(source.NoteSize));
      switch (round % 5) {
        case 0:  // flipped bytes
          for (int i = 0; i < 4; ++i)
            b[source.NoteStart + next(uint32_t(source.NoteSize))] ^= uint8_t(1 + next(255));
          break;
        case 1:  // a count or offset far out
          for (size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = 0xFF;
          break;
        case 2:  // a small word: offsets that point back into the note (cycles)
          b[at] = uint8_t(next(256));
          if (at + 1 < b.size()) b[at + 1] = 0;
          break;
        case 3:  // the file ends inside the note
          b.resize(at);
          break;
        default:  // entry counts of the directories
          b[source.NoteStart + (b[source.NoteStart] == 'N' ? 18 : 0)] = 0xFF;
          b[at] ^= 0x80;
          break;
      }
      TImgInfo info;
      ASSERT_NO_THROW(LoadPhotoBytes(info, b)) << "round " << round;
      warned += info.HasWarnings();
    }
    EXPECT_GT(warned, 10);
  }
}

}  // namespace mnfix
