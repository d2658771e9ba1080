// Minolta and Nikon maker notes: the sample photos against exiftool, notes
// built from bytes (camera settings, the Nikon header forms and arrays, the
// table choice) and damaged notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ExifReadTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgMakerNotesMinolta.h"
#include "exif/imgMakerNotesNikon.h"
#include "exif/imgMetadata.h"
#include "platform/RuntimeText.h"

using jpegtest::Bytes;
using namespace std::literals;

namespace {

// Ends in a slash, so a bare file name can be appended to it.
const std::string kSamples = std::string(VELTRANO_SHARED) + "/samples/jpeg/";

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
// The empty ValueName makes FindNoteTag look under the $927C high word and refuse tags of the
// value classes.
TNoteTag Dir(const char* tool, uint16_t tag, bool compareText = true) {
  return {tool, tag, "", compareText};
}
// A value tag of the same name as exiftool's.
TNoteTag Val(const char* name, uint16_t arrayTag, bool compareText = true) {
  // The one name serves twice: to look up exiftool's reading and to match the Name of our value
  // tag.
  return {name, arrayTag, name, compareText};
}

// Directory tags have the ID $927C0000 + tag number; value tags the array's
// tag number with `valueIdBase` in the high word.
const TTag* FindNoteTag(const TExifData& data, const TNoteTag& want, uint32_t valueIdBase) {
  // Directory entry $001F gives $927C001F. A Minolta value with base 0 keeps the bare array
  // number, so an element of the camera settings has ID 3.
  const uint32_t id = (want.ValueName.empty() ? 0x927C0000 : valueIdBase) | want.Tag;
  for (int i = 0; i < data.GetTagCount(); ++i) {
    const TTag* tag = data.GetTagByIndex(i);
    if (tag->TagID != id) continue;
    // With Nikon's base an array entry and the values split out of it share one ID, so the ID
    // alone cannot tell them apart. The class of the tag does.
    const bool isValue = dynamic_cast<const TMakerNoteIntegerTag*>(tag) != nullptr ||
                         dynamic_cast<const TMakerNoteFloatTag*>(tag) != nullptr ||
                         dynamic_cast<const TMakerNoteStringTag*>(tag) != nullptr;
    // A directory tag is taken by its ID alone once the value classes are ruled out; a value tag
    // must also carry the wanted name, since one array yields several.
    if (want.ValueName.empty() ? !isValue : isValue && tag->Name == want.ValueName) return tag;
  }
  return nullptr;
}

// The first tag of that name wins when exiftool lists a name twice. The pointer leads into `tags`,
// so the vector must outlive it.
const exiftest::TToolTag* FindTool(const std::vector<exiftest::TToolTag>& tags,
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
void ExpectNoteAgreesWithExiftool(const std::string& file, const std::string& group,
                                  const std::vector<TNoteTag>& list, uint32_t valueIdBase,
                                  const std::vector<uint16_t>& outside = {}) {
  SCOPED_TRACE(file);
  TImgInfo info;
  ASSERT_NO_THROW(info.LoadFromFile(file));
  ASSERT_TRUE(info.ExifData);
  // The count has to match exactly: an unexpected warning fails the test, and the loop below may
  // then index Warnings without a further check. Warnings are expected in the order of `outside`.
  ASSERT_EQ(info.Warnings.size(), outside.size()) << info.GetWarnings();
  for (size_t i = 0; i < outside.size(); ++i) {
    EXPECT_NE(info.Warnings[i].find(Format("tag $%.4x", {int64_t{outside[i]}})), std::string::npos);
    EXPECT_NE(info.Warnings[i].find("outside the maker note"), std::string::npos);
    // A skipped entry must leave no tag behind, not even an empty one.
    EXPECT_EQ(info.ExifData->FindTagByID(0x927C0000u | outside[i]), nullptr);
  }
  const auto numeric = exiftest::ExiftoolGroupTags(file, group, true);
  const auto printed = exiftest::ExiftoolGroupTags(file, group, false);
  ASSERT_FALSE(numeric.empty());
  for (const TNoteTag& want : list) {
    SCOPED_TRACE(want.Tool);
    const exiftest::TToolTag* n = FindTool(numeric, want.Tool);
    const exiftest::TToolTag* p = FindTool(printed, want.Tool);
    // A name missing from exiftool's output stops the comparison here, so a misspelt name in a
    // list cannot pass unnoticed.
    ASSERT_TRUE(n != nullptr && p != nullptr) << "exiftool lacks the tag";
    const TTag* tag = FindNoteTag(*info.ExifData, want, valueIdBase);
    ASSERT_NE(tag, nullptr);
    // Undefined data, such as a version "0210", is compared as text. The remaining types are
    // compared number by number, so arrays and rationals take the same path.
    if (tag->TagType == ttString || tag->TagType == ttUndefined) {
      EXPECT_EQ(exiftest::RawText(*tag), exiftest::ToolText(n->Value));
    } else {
      std::vector<double> expected;
      ASSERT_TRUE(exiftest::ToolNumbers(n->Value, expected));
      const std::vector<double> got = exiftest::RawNumbers(*tag);
      // This stops at a length mismatch because the loop below indexes both vectors with the same
      // i.
      ASSERT_EQ(got.size(), expected.size());
      // The tolerance is relative for large numbers and absolute below 1: an expected 6000 may
      // differ by 0.006, an expected 0.5 by 0.000001.
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6 * std::max(1.0, std::fabs(expected[i])));
    }
    // Strings were already compared through their raw text above, and exiftool's printed form may
    // differ from them in letter case.
    if (want.CompareText && tag->TagType != ttString) {
      EXPECT_EQ(tag->GetAsString(), exiftest::ToolText(p->Value));
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Sample photos

TEST(MakerNotesNikonTest, D300NoteAgreesWithExiftool) {
  ExpectNoteAgreesWithExiftool(
      kSamples + "32-lens_data.jpeg", "Nikon",
      {Dir("MakerNoteVersion", 0x0001, false),
       Dir("ISO", 0x0002, false),
       Dir("Quality", 0x0004),
       Dir("WhiteBalance", 0x0005),
       Dir("FocusMode", 0x0007),
       Dir("FlashSetting", 0x0008),
       Dir("FlashType", 0x0009),
       Dir("WB_RBLevels", 0x000C, false),
       Dir("ISOSetting", 0x0013, false),
       Dir("ImageBoundary", 0x0016, false),
       Dir("CropHiSpeed", 0x001B),
       Dir("SerialNumber", 0x001D),
       Dir("ColorSpace", 0x001E),
       Dir("ImageAuthentication", 0x0020),
       Dir("ActiveD-Lighting", 0x0022),
       Dir("LensType", 0x0083, false),  // exiftool prints "G VR"
       Dir("Lens", 0x0084),
       Dir("FlashMode", 0x0087),
       Dir("ShootingMode", 0x0089),
       Dir("NoiseReduction", 0x0095),
       Dir("ImageDataSize", 0x00A2),
       Val("VRInfoVersion", 0x001F),
       Val("VibrationReduction", 0x001F),
       Val("VRMode", 0x001F),
       Val("TimeZone", 0x0024, false),  // exiftool prints "+03:00"
       Val("DaylightSavings", 0x0024),
       Val("DateDisplayFormat", 0x0024)},
      0x927C0000);
  // Both ShutterCount entries of exiftool are 241575; ours is $00A7.
  TImgInfo info;
  // The helper keeps its TImgInfo to itself, so the photo is loaded once more for the tags checked
  // against fixed values.
  info.LoadFromFile(kSamples + "32-lens_data.jpeg");
  const TTag* count = info.ExifData->FindTagByID(0x927C00A7);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->GetAsInteger(), 241575);
  // The list above compares only the raw number of this tag, so our own wording is checked here.
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0083)->GetAsString(), "D+G+VR");
}

TEST(MakerNotesNikonTest, CoolpixNotesOfMakeNikonAgreeWithExiftool) {
  // Entries that both Coolpix photos carry. Each photo adds its own to a copy, so the additions
  // for one are not demanded of the other.
  const std::vector<TNoteTag> common = {Dir("ISO", 0x0002, false),
                                        Dir("ColorMode", 0x0003),
                                        Dir("Quality", 0x0004),
                                        Dir("WhiteBalance", 0x0005),
                                        Dir("FocusMode", 0x0007),
                                        Dir("FlashSetting", 0x0008),
                                        Dir("ISOSelection", 0x000F),
                                        Dir("ImageAdjustment", 0x0080),
                                        Dir("AuxiliaryLens", 0x0082),
                                        Dir("DigitalZoom", 0x0086),
                                        Dir("SceneMode", 0x008F),
                                        Dir("NoiseReduction", 0x0095),
                                        Dir("SceneAssist", 0x009C),
                                        Dir("ImageStabilization", 0x00AC),
                                        Val("AFAreaMode", 0x0088),
                                        Val("AFPoint", 0x0088),
                                        Val("AFPointsInFocus", 0x0088)};
  std::vector<TNoteTag> p6000 = common;
  p6000.insert(p6000.end(), {Dir("MakerNoteVersion", 0x0001, false),
                             Dir("Sharpness", 0x0006),
                             Dir("ActiveD-Lighting", 0x0022),
                             Dir("ToneComp", 0x0081),
                             Dir("Saturation", 0x00AA),
                             Dir("NikonCaptureVersion", 0x0E09)});
  // NEFBitDepth's 8 bytes start 4 bytes before the note's end.
  ExpectNoteAgreesWithExiftool(kSamples + "DSCN0010.jpg", "Nikon", p6000, 0x927C0000, {0x0E22});
  std::vector<TNoteTag> p1 = common;
  p1.insert(p1.end(), {Dir("Sharpness", 0x0006), Dir("AFResponse", 0x00AD)});
  // No `outside` list is passed, so this photo has to load without a single warning.
  ExpectNoteAgreesWithExiftool(kSamples + "Nikon_COOLPIX_P1.jpg", "Nikon", p1, 0x927C0000);
}

TEST(MakerNotesMinoltaTest, DiMAGEZ3NoteAgreesWithExiftool) {
  // The list holds directory entries only, so the value base 0 plays no part here. Entry $0104
  // must be reported as reaching outside the note and be absent from the tags.
  ExpectNoteAgreesWithExiftool(kSamples + "Konica_Minolta_DiMAGE_Z3.jpg", "Minolta",
                               {Dir("MakerNoteVersion", 0x0000, false),
                                Dir("CompressedImageSize", 0x0040),
                                Dir("PreviewImageLength", 0x0089),
                                Dir("SceneMode", 0x0100),
                                Dir("ColorMode", 0x0101),
                                Dir("MinoltaQuality", 0x0102),
                                Dir("Teleconverter", 0x0105)},
                               0, {0x0104});
}

// ---------------------------------------------------------------------------
// Notes built from bytes

namespace {

// Bytes in one byte order.
struct TOrderedBytes {
  // Both members stay public and without a constructor, so the helpers can start from braces:
  // either empty, or with bytes already in B, as NikonTiffNote does with its signature.
  Bytes B;
  bool BigEndian = false;
  // Only the low 16 bits are written; the casts drop the rest. 42 becomes 00 2A in big-endian
  // order and 2A 00 in little-endian.
  TOrderedBytes& U16(uint32_t v) {
    if (BigEndian) B.insert(B.end(), {uint8_t(v >> 8), uint8_t(v)});
    else B.insert(B.end(), {uint8_t(v), uint8_t(v >> 8)});
    return *this;
  }
  TOrderedBytes& U32(uint32_t v) {
    // The half that comes first depends on the order, and U16 then orders the bytes within each
    // half. $01020304 in little-endian order writes $0304 as 04 03, then $0102 as 02 01.
    U16(BigEndian ? v >> 16 : v & 0xFFFF);
    return U16(BigEndian ? v & 0xFFFF : v >> 16);
  }
  // The view carries its own length, so zero bytes inside the text are written too.
  TOrderedBytes& Text(std::string_view t) {
    B.insert(B.end(), t.begin(), t.end());
    return *this;
  }
  // An entry whose value field holds up to 4 bytes as given, in file order.
  TOrderedBytes& Entry(uint16_t tag, uint16_t type, uint32_t count, Bytes field) {
    // The field arrives by value, so it can be padded with zeros to the 4 bytes an entry reserves.
    // Anything past 4 bytes would be cut off, which is why Directory sends longer values to the
    // other overload.
    U16(tag).U16(type).U32(count);
    field.resize(4, 0);
    B.insert(B.end(), field.begin(), field.end());
    return *this;
  }
  // The last field is written as a 32-bit number in the chosen order. That suits an offset and
  // also a single 32-bit value, as with the Exif directory pointer in PhotoApp1.
  TOrderedBytes& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t offset) {
    return U16(tag).U16(type).U32(count).U32(offset);
  }
};

// One directory entry of a note: its value bytes (in the note's byte order)
// stand in the entry when they fit, else after the directory.
struct TNoteEntry {
  uint16_t Tag = 0;
  // TIFF field type: 1 is a byte, 2 text, 3 a 16-bit and 4 a 32-bit number, 5 a rational, 7
  // undefined bytes.
  uint16_t Type = 0;
  Bytes Value;
};

// An entry stores a count of elements, not bytes: the 32 bytes of the lens entry (type 5, 8 bytes
// each) count as 4, while type 7 counts its bytes.
uint32_t ElementCount(const TNoteEntry& e) {
  return uint32_t(e.Value.size() / TagElementSizeOf(e.Type));
}

// A directory with its values after it; offsets count from `base` (the
// directory stands at `at` from there).
Bytes Directory(const std::vector<TNoteEntry>& entries, bool bigEndian, uint32_t at) {
  TOrderedBytes d{{}, bigEndian};
  d.U16(uint32_t(entries.size()));
  // Where the first value behind the directory lands: 2 bytes of entry count, 12 per entry and 4
  // for the next-directory offset. With three entries that is at + 42. The layout written below
  // has to keep to this sum, or the offsets in the entries point to the wrong bytes.
  uint32_t data = at + 2 + 12 * uint32_t(entries.size()) + 4;
  Bytes values;
  for (const TNoteEntry& e : entries) {
    // TIFF requires a value of up to 4 bytes to stand in the entry itself; a reader would take an
    // offset written there for the value.
    if (e.Value.size() <= 4) {
      d.Entry(e.Tag, e.Type, ElementCount(e), e.Value);
    } else {
      d.Entry(e.Tag, e.Type, ElementCount(e), data + uint32_t(values.size()));
      values.insert(values.end(), e.Value.begin(), e.Value.end());
      // Padding keeps the next value at an even distance from the first. The count was written
      // before, so the padding byte does not belong to the value.
      if (values.size() % 2) values.push_back(0);
    }
  }
  // No further directory follows. These 4 bytes are part of the sum for `data`, so they must be
  // written even though they are zero.
  d.U32(0);
  d.B.insert(d.B.end(), values.begin(), values.end());
  return d.B;
}

// The APP1 payload of a photo with make, model and a maker note; `note`
// receives the note's offset from the TIFF header.
Bytes PhotoApp1(std::string make, std::string model, bool bigEndian,
                const std::function<Bytes(uint32_t)>& note) {
  // TIFF text ends in a zero that its count includes, so the terminator is added before the sizes
  // enter the offsets below.
  make.push_back('\0');
  model.push_back('\0');
  TOrderedBytes t{{}, bigEndian};
  t.Text(bigEndian ? "MM" : "II").U16(42).U32(8);
  // The offsets are worked out before anything after the header is written. The make follows the
  // header (8), the count (2), three entries (36) and the next-directory offset (4), so it starts
  // at 50. For "NIKON" and "NIKON D90" the model is then at 56, the Exif directory at 66 and the
  // note at 84.
  const uint32_t makeAt = 8 + 2 + 3 * 12 + 4;
  const uint32_t modelAt = makeAt + uint32_t(make.size());
  // Rounded up to an even offset. The padding byte pushed after the texts below follows the same
  // parity, and the two must stay in step.
  const uint32_t exifAt = modelAt + uint32_t(model.size()) + (modelAt + model.size()) % 2;
  const uint32_t noteAt = exifAt + 2 + 12 + 4;
  // The note is built first because its length goes into the Exif entry. It is told its final
  // offset, which a note needs when its own offsets count from the photo's TIFF header.
  const Bytes n = note(noteAt);
  // The three entries stand in ascending tag order, as TIFF asks. Adding one also means changing
  // the 3 here and the 3 * 12 in makeAt.
  t.U16(3).Entry(0x010F, 2, uint32_t(make.size()), makeAt);
  t.Entry(0x0110, 2, uint32_t(model.size()), modelAt).Entry(0x8769, 4, 1, exifAt).U32(0);
  t.Text(make).Text(model);
  if (t.B.size() % 2) t.B.push_back(0);
  // The note must be longer than 4 bytes; otherwise the entry would have to hold the note itself
  // instead of its offset.
  t.U16(1).Entry(0x927C, 7, uint32_t(n.size()), noteAt).U32(0);
  t.B.insert(t.B.end(), n.begin(), n.end());
  // The six bytes in front of the TIFF header do not count in any offset above.
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), t.B.begin(), t.B.end());
  return app1;
}

// The metadata goes in front of a minimal 8 by 8 frame and its scan, so the result has the
// structure of a whole JPEG.
Bytes PhotoJpeg(const Bytes& app1) {
  jpegtest::TJpegBuilder jpeg;
  jpeg.Segment(0xE1, app1).Frame(8, 8).Scan();
  return jpeg.Get();
}

// For the tests that check our reading alone. Those that also ask exiftool need a file and go
// through SavePhoto.
void LoadJpeg(TImgInfo& info, const Bytes& jpeg) {
  TImgMemoryStream stream(jpeg);
  info.LoadFromStream(stream);
}

// Writes the photo for exiftool.
std::string SavePhoto(const jpegtest::TTempDir& dir, const std::string& name, const Bytes& jpeg) {
  const std::string file = dir.File(name);
  jpegtest::WriteFile(file, jpeg);
  return file;
}

// Returns the offset of the first match, or npos. The cast matters for patterns with bytes above
// $7F, such as "\x92\x7C", because char may be signed and would then not equal the uint8_t.
size_t Find(const Bytes& b, std::string_view text) {
  const auto it = std::search(b.begin(), b.end(), text.begin(), text.end(),
                              [](uint8_t x, char c) { return x == uint8_t(c); });
  return it == b.end() ? std::string::npos : size_t(it - b.begin());
}

Bytes BigEndian32s(const std::vector<uint32_t>& values) {
  TOrderedBytes b{{}, true};
  for (uint32_t v : values) b.U32(v);
  return b.B;
}

// A Minolta note: version, the camera settings ($0003) and the quality.
std::function<Bytes(uint32_t)> MinoltaNote(const std::vector<uint32_t>& settings, bool bigEndian) {
  // Captures copies, so the returned function stays valid after the arguments are gone. `at` is
  // the note's offset in the photo, so the settings' offset counts from the photo's TIFF header.
  // The settings are big-endian in either case; only the directory and the quality follow
  // `bigEndian`.
  return [=](uint32_t at) {
    return Directory({{0x0000, 7, {'M', 'L', 'T', '0'}},
                      {0x0003, 7, BigEndian32s(settings)},
                      {0x0102, 4, bigEndian ? Bytes{0, 0, 0, 2} : Bytes{2, 0, 0, 0}}},
                     bigEndian, at);
  };
}

// The values split out of the settings carry the bare array number 3 as their ID, not $927C0003.
// The cast keeps out other tags that happen to have that ID. The pointers belong to `data`.
std::vector<const TMakerNoteIntegerTag*> SettingTags(const TExifData& data) {
  std::vector<const TMakerNoteIntegerTag*> out;
  for (int i = 0; i < data.GetTagCount(); ++i)
    if (auto* t = dynamic_cast<const TMakerNoteIntegerTag*>(data.GetTagByIndex(i)))
      if (t->TagID == 0x0003) out.push_back(t);
  return out;
}

const TMakerNoteIntegerTag* SettingTag(const TExifData& data, const std::string& name) {
  for (const TMakerNoteIntegerTag* t : SettingTags(data))
    if (t->Name == name) return t;
  return nullptr;
}

std::vector<uint32_t> Settings(size_t n) {
  std::vector<uint32_t> s(n);
  // Gives 0, 2, 4, 1, 3 and then repeats. Neighbours differ, so an element read one place off
  // shows up as a wrong value: element 51 holds 2 and element 52 holds 4.
  for (size_t i = 0; i < n; ++i) s[i] = uint32_t((i * 7) % 5);
  return s;
}

}  // namespace

TEST(MakerNotesMinoltaTest, CameraSettingsAgreeWithExiftool) {
  // exiftool converts these elements even with -n (ISO, times, apertures,
  // compensations, colour balances, dates).
  const std::set<uint32_t> converted = {8,  9,  10, 13, 18, 19, 21, 22, 23, 28,
                                        29, 30, 31, 32, 35, 41, 44};
  jpegtest::TTempDir dir;
  for (const bool bigEndian : {true, false}) {
    for (const std::string model : {"DiMAGE 7", "DiMAGE 7Hi"}) {
      SCOPED_TRACE(model + (bigEndian ? " MM" : " II"));
      const std::string file = SavePhoto(
          dir, "m.jpg", PhotoJpeg(PhotoApp1("Minolta", model, bigEndian, MinoltaNote(Settings(65), bigEndian))));
      TImgInfo info;
      info.LoadFromFile(file);
      ASSERT_TRUE(info.ExifData);
      EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
      int compared = 0;
      for (const exiftest::TToolTag& t : exiftest::ExiftoolGroupTags(file, "Minolta")) {
        // The note built here has the entries $0000, $0003 and $0102, so an ID from 1 to 64 can
        // only be an element of the settings.
        if (t.ID < 1 || t.ID > 64 || converted.count(t.ID)) continue;
        // exiftool keeps FlashMetering at 63 for the DiMAGE 7Hi; the
        // 7Hi's elements from 51 on stand one further here.
        if (t.Name == "FlashMetering" && model == "DiMAGE 7Hi") continue;
        SCOPED_TRACE(t.Name);
        // Matched by element index, since our names are worded differently from exiftool's ("Flash
        // metering" against "FlashMetering").
        const TMakerNoteIntegerTag* ours = nullptr;
        for (const TMakerNoteIntegerTag* tag : SettingTags(*info.ExifData))
          if (uint32_t(tag->Index) == t.ID) ours = tag;
        ASSERT_NE(ours, nullptr);
        std::vector<double> want;
        ASSERT_TRUE(exiftest::ToolNumbers(t.Value, want));
        EXPECT_EQ(double(ours->GetAsInteger()), want.at(0));
        ++compared;
      }
      // Without this the test would pass if exiftool returned few or no elements and the loop
      // skipped nearly everything.
      EXPECT_GT(compared, 25);
      EXPECT_EQ(info.ExifData->FindTagByID(0x927C0102)->GetAsString(), "Fine");
    }
  }
}

TEST(MakerNotesMinoltaTest, SettingsShiftOfTheDiMAGE7Hi) {
  struct TCase {
    std::string Model;
    size_t Elements;
    std::vector<std::pair<std::string, int>> Present;  // name, element index
    std::vector<std::string> Absent;
  };
  // On the 7Hi element 51 is the colour profile and the later ones move up by one: data imprint
  // from 51 to 52, flash metering from 63 to 64. An array of 64 elements ends at index 63, so it
  // has no flash metering for the 7Hi but still has it for the DiMAGE 5.
  const std::vector<TCase> cases = {
      {"DiMAGE 5", 64, {{"Data imprint", 51}, {"Flash metering", 63}}, {"Color profile"}},
      {"DiMAGE7Hi", 64, {{"Color profile", 51}, {"Data imprint", 52}}, {"Flash metering"}},
      {"DiMAGE7Hi", 65, {{"Color profile", 51}, {"Data imprint", 52}, {"Flash metering", 64}}, {}},
      // Blanks do not count; letter case does.
      {"DiMAGE 7Hi", 65, {{"Color profile", 51}, {"Flash metering", 64}}, {}},
      {" DiMAGE  7 Hi", 65, {{"Color profile", 51}, {"Flash metering", 64}}, {}},
      {"DIMAGE 7HI", 65, {{"Data imprint", 51}, {"Flash metering", 63}}, {"Color profile"}},
      {"DiMAGE 7", 10, {{"Exposure mode", 1}, {"Exposure time", 9}}, {"F number", "Data imprint"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Model + " " + std::to_string(c.Elements));
    TImgInfo info;
    // A little-endian photo: the elements stay big-endian.
    LoadJpeg(info, PhotoJpeg(PhotoApp1("KONICA MINOLTA", c.Model, false,
                                       MinoltaNote(Settings(c.Elements), false))));
    ASSERT_TRUE(info.ExifData);
    for (const auto& [name, index] : c.Present) {
      const TMakerNoteIntegerTag* tag = SettingTag(*info.ExifData, name);
      ASSERT_NE(tag, nullptr) << name;
      EXPECT_EQ(tag->Index, index);
      // Checks the byte order along with the position: read as little-endian, the stored 2 would
      // come out as $02000000.
      EXPECT_EQ(uint32_t(tag->GetAsInteger()), Settings(c.Elements)[size_t(index)]);
      EXPECT_EQ(tag->TagType, ttUInt32);
    }
    for (const std::string& name : c.Absent) EXPECT_EQ(SettingTag(*info.ExifData, name), nullptr);
    // Ten elements give nine tags, because the named elements begin at index 1 and element 0
    // yields none.
    if (c.Elements == 10) {
      EXPECT_EQ(SettingTags(*info.ExifData).size(), 9u);
    }
  }
}

TEST(MakerNotesMinoltaTest, EntriesWithoutDefinitionAreLeftOut) {
  TImgInfo info;
  // Both entries are well formed; $0200 differs only in having no definition, so what is tested is
  // the table lookup and not the handling of damage.
  LoadJpeg(info, PhotoJpeg(PhotoApp1("Minolta", "DiMAGE A1", true, [](uint32_t at) {
             return Directory({{0x0102, 4, {0, 0, 0, 3}}, {0x0200, 3, {0, 7}}}, true, at);
           })));
  ASSERT_TRUE(info.ExifData);
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0102)->GetAsString(), "Standard");
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0200), nullptr);
}

namespace {

// Negative values go in as two's complement: -300 becomes $FED4, stored as D4 FE in little-endian
// order.
Bytes Ordered16(const std::vector<int32_t>& values, bool bigEndian) {
  TOrderedBytes b{{}, bigEndian};
  for (int32_t v : values) b.U16(uint32_t(v) & 0xFFFF);
  return b.B;
}

Bytes Ordered32(const std::vector<int32_t>& values, bool bigEndian) {
  TOrderedBytes b{{}, bigEndian};
  for (int32_t v : values) b.U32(uint32_t(v));
  return b.B;
}

// Each part may be a braced byte list or the result of another helper, which lets an array entry
// mix text, single bytes and ordered numbers.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Literals with zero bytes must be passed with the sv suffix or an explicit length; a plain
// literal would end at its first zero.
Bytes Chars(std::string_view t) { return Bytes(t.begin(), t.end()); }

// The entries of a note of the form with an embedded TIFF header, values in
// its byte order; `divisor` is the altitude's.
std::vector<TNoteEntry> NikonEntries(bool be, int32_t divisor = 10) {
  // The values are picked so that the decoded text is known. 14 is 2 + 4 + 8 and reads as
  // "D+G+VR"; the four rationals 18/1, 55/1, 35/10 and 56/10 read as "18-55mm f/3.5-5.6"; -1234/10
  // is an altitude of -123.4. In $00B8 the numbers 1, 100 and 1234 stand at bytes 4, 6 and 8,
  // after the version.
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
Bytes NikonTiffNote(const std::vector<TNoteEntry>& entries, bool bigEndian) {
  // The explicit length of 10 keeps the zero bytes of the signature.
  TOrderedBytes b{Chars(std::string_view("Nikon\0\x02\x10\0\0", 10)), bigEndian};
  b.Text(bigEndian ? "MM" : "II").U16(42).U32(8);
  // Offsets count from the embedded header at byte 10 of the note, so the directory stands at byte
  // 18 and the same bytes are valid wherever the photo places them.
  const Bytes dir = Directory(entries, bigEndian, 8);
  b.B.insert(b.B.end(), dir.begin(), dir.end());
  return b.B;
}

// For notes whose offsets do not depend on where they stand in the photo; the offset PhotoApp1
// passes in is ignored.
std::function<Bytes(uint32_t)> Fixed(const Bytes& note) {
  return [note](uint32_t) { return note; };
}

// Needs the name as well as the ID, because the values of one array all share its ID. Returns null
// when there is none, which the tests use to check that a value was left out.
const TTag* ValueTag(const TExifData& data, uint32_t id, const std::string& name) {
  for (int i = 0; i < data.GetTagCount(); ++i) {
    const TTag* t = data.GetTagByIndex(i);
    if (t->TagID == id && t->Name == name) return t;
  }
  return nullptr;
}

}  // namespace

TEST(MakerNotesNikonTest, NoteWithEmbeddedTiffHeaderAgreesWithExiftool) {
  jpegtest::TTempDir dir;
  // Photo and note in either byte order; the note's order counts. Both makes.
  for (const bool noteBigEndian : {false, true}) {
    for (const char* make : {"NIKON CORPORATION", "NIKON"}) {
      SCOPED_TRACE(std::string(make) + (noteBigEndian ? " MM" : " II"));
      // The photo gets the opposite byte order of the note, so a reader that carried the photo's
      // order into the note would fail on its numbers.
      const std::string file = SavePhoto(
          dir, "n.jpg",
          PhotoJpeg(PhotoApp1(make, "NIKON D90", !noteBigEndian,
                              Fixed(NikonTiffNote(NikonEntries(noteBigEndian), noteBigEndian)))));
      ExpectNoteAgreesWithExiftool(
          file, "Nikon",
          {Dir("MakerNoteVersion", 0x0001, false), Dir("Quality", 0x0004),
           Dir("CropHiSpeed", 0x001B), Dir("LensType", 0x0083, false), Dir("Lens", 0x0084),
           Dir("ShootingMode", 0x0089), Dir("ShutterCount", 0x00A7), Dir("NEFBitDepth", 0x0E22, false),
           Val("VRInfoVersion", 0x001F), Val("VibrationReduction", 0x001F),
           Val("VRMode", 0x001F), Val("TimeZone", 0x0024, false),
           Val("DaylightSavings", 0x0024), Val("DateDisplayFormat", 0x0024),
           Val("AFAreaMode", 0x0088), Val("AFPoint", 0x0088), Val("AFPointsInFocus", 0x0088),
           Val("FileInfoVersion", 0x00B8), Val("MemoryCardNumber", 0x00B8),
           Val("DirectoryNumber", 0x00B8), Val("FileNumber", 0x00B8),
           Val("RetouchNEFProcessing", 0x00BB)},
          0x927C0000);
      TImgInfo info;
      info.LoadFromFile(file);
      const TExifData& data = *info.ExifData;
      EXPECT_EQ(data.FindTagByID(0x927C001B)->GetAsString(),
                "1.3x Crop (6000x4000 cropped to 4800x3200 at pixel 600,400)");
      EXPECT_EQ(data.FindTagByID(0x927C0083)->GetAsString(), "D+G+VR");
      EXPECT_EQ(data.FindTagByID(0x927C0084)->GetAsString(), "18-55mm f/3.5-5.6");
      EXPECT_EQ(data.FindTagByID(0x927C0089)->GetAsString(), "Continuous, Delay");
      EXPECT_EQ(data.FindTagByID(0x927C0E22)->GetAsString(), "12 x 3");
      EXPECT_EQ(data.FindTagByID(0x927C0200), nullptr);
      const TTag* zone = ValueTag(data, 0x927C0024, "TimeZone");
      ASSERT_NE(zone, nullptr);
      // The type has to be signed; as an unsigned number the same two bytes would read 65236.
      EXPECT_EQ(zone->TagType, ttSInt16);
      EXPECT_EQ(zone->GetAsInteger(), -300);
      const TTag* retouch = ValueTag(data, 0x927C00BB, "RetouchInfoVersion");
      ASSERT_NE(retouch, nullptr);
      // The version takes five bytes here, closing zero included, so the $FF that reads as "Off"
      // stands at byte 5 of the array.
      EXPECT_EQ(retouch->RawData, Chars(std::string_view("0200\0", 5)));
      EXPECT_EQ(ValueTag(data, 0x927C00BB, "RetouchNEFProcessing")->GetAsString(), "Off");
      EXPECT_EQ(ValueTag(data, 0x927C00C3, "BarometerInfoVersion")->GetAsString(), "0100");
      const TTag* altitude = ValueTag(data, 0x927C00C3, "Altitude");
      ASSERT_NE(altitude, nullptr);
      EXPECT_EQ(altitude->TagType, ttSRational);
      EXPECT_DOUBLE_EQ(altitude->GetAsFloat(), -123.4);
      EXPECT_EQ(dynamic_cast<const TMakerNoteIntegerTag*>(ValueTag(data, 0x927C00B8, "FileNumber"))->Index, 8);
    }
  }
}

namespace {

// "Nikon" 00 01 00 and a directory at 8 (offsets from the photo's TIFF
// header), as early Coolpix cameras wrote it.
std::function<Bytes(uint32_t)> NikonPlainNote(bool bigEndian) {
  // The signature takes 8 bytes, hence at + 8 for the directory. Both values are 2 bytes long and
  // stand in their entries, so at present no offset is written that depends on it.
  return [bigEndian](uint32_t at) {
    Bytes b = Chars("Nikon\0\x01\0"sv);
    const Bytes dir = Directory({{0x0003, 3, Ordered16({2}, bigEndian)},
                                 {0x0007, 3, Ordered16({1}, bigEndian)}},
                                bigEndian, at + 8);
    b.insert(b.end(), dir.begin(), dir.end());
    return b;
  };
}

// A bare directory at the note's first byte.
std::function<Bytes(uint32_t)> NikonBareNote(bool bigEndian) {
  // There is no signature: the note starts with its entry count. Both texts take 5 bytes with
  // their zero, so they stand behind the directory at offsets counted from the photo's TIFF
  // header.
  return [bigEndian](uint32_t at) {
    return Directory({{0x0004, 2, Chars("FINE\0"sv)}, {0x0005, 2, Chars("AUTO\0"sv)}}, bigEndian,
                     at);
  };
}

int MakerNoteTagCount(const TExifData& data) {
  int n = 0;
  // Counts directory entries and Nikon values alike, since both have $927C in the high word. The
  // note as an entry of the Exif directory has the ID $8769927C and is not counted.
  for (int i = 0; i < data.GetTagCount(); ++i)
    n += (data.GetTagByIndex(i)->TagID >> 16) == 0x927C;
  return n;
}

// Which of the three tables the reader builds for the note (0: none).
int ChosenTable(const Bytes& note, const std::string& make, const std::string& model,
                const std::string& exifVersion, TImgFormat format) {
  TImgInfo info;
  // The reader is driven by hand, without a photo: the note's bounds and the image format must be
  // set before BuildTagDefs, which picks the table from them, the note's first bytes and the
  // camera texts.
  TNikonMakerNoteReader reader(info, 0, make, model, exifVersion, false);
  TImgMemoryStream stream(note);
  reader.StartPos = 0;
  reader.EndPos = int64_t(note.size());
  reader.ImgFormat = format;
  reader.BuildTagDefs(stream);
  // BuildTagDefs looks into the stream to recognise the note's form and must leave the position
  // where it was.
  EXPECT_EQ(stream.Position(), 0);
  // The tables are told apart by marks: the first names tag $0002 "FamilyID", and of the other two
  // only the third defines $0083.
  const TTagDef* family = reader.TagDefs.FindByID(0x927C0002);
  if (reader.TagDefs.Count() == 0) return 0;
  if (family != nullptr && family->Name == "FamilyID") return 1;
  return reader.TagDefs.FindByID(0x927C0083) != nullptr ? 3 : 2;
}

}  // namespace

TEST(MakerNotesNikonTest, TableChoice) {
  const Bytes tiff = NikonTiffNote(NikonEntries(false), false);
  const Bytes plain = NikonPlainNote(false)(100);
  const Bytes bare = NikonBareNote(false)(100);
  Bytes broken = tiff;
  // Byte 10 is the first letter of the embedded header's byte order. The signature before it stays
  // intact, so the third table must still be chosen.
  broken[10] = 'X';  // "XI" in place of "II"
  struct TCase {
    const Bytes* Note;
    std::string Make, Model, ExifVersion;
    TImgFormat Format;
    int Table;
  };
  // The signature with the embedded header gives table 3 for either make. Otherwise the make
  // "NIKON" gets no table, and "NIKON CORPORATION", in any letter case, gets 1 or 2. A bare
  // directory gives 2. With the plain signature Exif version 0210 gives 1 and 0220 gives 2; with
  // no version, a TIFF from a D1 or D1X gives 2, while a JPEG or another model gives 1.
  const std::vector<TCase> cases = {
      {&tiff, "NIKON CORPORATION", "NIKON D90", "0221", ifJpeg, 3},
      {&tiff, "NIKON", "COOLPIX P1", "0220", ifJpeg, 3},  // the header decides
      {&broken, "NIKON", "COOLPIX P1", "0220", ifJpeg, 3},
      {&plain, "NIKON", "E990", "0210", ifJpeg, 0},
      {&bare, "NIKON", "E990", "0210", ifJpeg, 0},
      {&plain, "NIKON CORPORATION", "E990", "0210", ifJpeg, 1},
      {&bare, "NIKON CORPORATION", "E990", "0210", ifJpeg, 2},
      {&plain, "NIKON CORPORATION", "E990", "0220", ifJpeg, 2},
      {&plain, "nikon corporation", "NIKON D1", "", ifTiff, 2},
      {&plain, "NIKON CORPORATION", "NIKON D1", "", ifJpeg, 1},
      {&plain, "NIKON CORPORATION", "D1X", "", ifTiff, 2},
      {&plain, "NIKON CORPORATION", "E 5000", "", ifTiff, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Make + " / " + c.Model + " / " + c.ExifVersion);
    EXPECT_EQ(ChosenTable(*c.Note, c.Make, c.Model, c.ExifVersion, c.Format), c.Table);
  }
}

TEST(MakerNotesNikonTest, NotesWithoutEmbeddedTiffHeaderAddNothing) {
  // Read as before: only the form with an embedded TIFF header is read; the
  // others add no tag and no warning.
  for (const bool bigEndian : {false, true}) {
    for (const auto& note : {NikonPlainNote(bigEndian), NikonBareNote(bigEndian)}) {
      for (const char* make : {"NIKON CORPORATION", "NIKON"}) {
        SCOPED_TRACE(make);
        TImgInfo info;
        LoadJpeg(info, PhotoJpeg(PhotoApp1(make, "E990", bigEndian, note)));
        ASSERT_TRUE(info.ExifData);
        EXPECT_EQ(MakerNoteTagCount(*info.ExifData), 0);
        EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
        // The note is still there as an undivided entry of the Exif directory, so its bytes are
        // not lost.
        EXPECT_NE(info.ExifData->FindTagByID(0x8769927C), nullptr);
      }
    }
  }
}

TEST(MakerNotesNikonTest, BrokenEmbeddedTiffHeaderGivesWarning) {
  const Bytes good = NikonTiffNote(NikonEntries(false), false);
  std::vector<Bytes> notes;
  // The embedded header starts at byte 10: byte order at 10 and 11, magic at 12 and 13, directory
  // offset at 14 to 17, low byte first. Each case changes one byte. An offset of 16 is refused
  // although it still points into the note.
  for (const auto& [at, value] : std::vector<std::pair<size_t, uint8_t>>{
           {10, 'X'},   // byte order
           {12, 43},    // magic
           {14, 16},    // IFD offset 16
           {17, 1}}) {  // IFD offset $01000008
    notes.push_back(good);
    notes.back()[at] = value;
  }
  notes.push_back(Bytes(good.begin(), good.begin() + 14));  // the note ends in the header
  for (const Bytes& note : notes) {
    for (const char* make : {"NIKON CORPORATION", "NIKON"}) {
      SCOPED_TRACE(make);
      TImgInfo info;
      LoadJpeg(info, PhotoJpeg(PhotoApp1(make, "NIKON D90", false, Fixed(note))));
      ASSERT_TRUE(info.ExifData);
      EXPECT_EQ(MakerNoteTagCount(*info.ExifData), 0);
      // Exactly one warning: the reader must give up at the header and not go on to complain about
      // entries.
      ASSERT_EQ(info.Warnings.size(), 1u);
      EXPECT_NE(info.Warnings[0].find("embedded TIFF header"), std::string::npos);
      // The damage stays confined to the note; the make from the photo's main directory is still
      // read.
      EXPECT_NE(info.ExifData->FindTagByID(0x0001010F), nullptr);
    }
  }
}

TEST(MakerNotesNikonTest, AltitudeWithZeroDivisorIsSkipped) {
  TImgInfo info;
  // A divisor of 0 leaves the altitude without a value. Only that tag is dropped, without a
  // warning, while the version from the same array stays.
  LoadJpeg(info, PhotoJpeg(PhotoApp1("NIKON CORPORATION", "NIKON Z 6", false,
                                     Fixed(NikonTiffNote(NikonEntries(false, 0), false)))));
  ASSERT_TRUE(info.ExifData);
  EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
  EXPECT_NE(ValueTag(*info.ExifData, 0x927C00C3, "BarometerInfoVersion"), nullptr);
  EXPECT_EQ(ValueTag(*info.ExifData, 0x927C00C3, "Altitude"), nullptr);
}

TEST(MakerNotesNikonTest, ShortArraysAddOnlyTheValuesTheyHold) {
  // Fewer bytes than an array needs: none of its values; values past the
  // end of a long-enough array: left out.
  TImgInfo info;
  // $001F has 7 bytes, one fewer than the 8 of the complete array, and yields nothing. $00B8 has 8
  // bytes: the directory number at 6 fits, the file number at 8 does not. $00C3 has 10 bytes: the
  // altitude starts at 6 and needs 8, but only 4 are left.
  LoadJpeg(info, PhotoJpeg(PhotoApp1("NIKON CORPORATION", "NIKON D90", false,
                                     Fixed(NikonTiffNote({{0x001F, 7, Chars("0100\1\0\2"sv)},
                                                          {0x00B8, 7, Chars("0100\1\0\2\0"sv)},
                                                          {0x00C3, 7, Chars("0100\0\0\1\0\0\0"sv)}},
                                                         false)))));
  ASSERT_TRUE(info.ExifData);
  const TExifData& data = *info.ExifData;
  EXPECT_EQ(ValueTag(data, 0x927C001F, "VRInfoVersion"), nullptr);
  EXPECT_EQ(ValueTag(data, 0x927C001F, "VRMode"), nullptr);
  EXPECT_NE(ValueTag(data, 0x927C00B8, "DirectoryNumber"), nullptr);
  EXPECT_EQ(ValueTag(data, 0x927C00B8, "FileNumber"), nullptr);
  EXPECT_NE(ValueTag(data, 0x927C00C3, "BarometerInfoVersion"), nullptr);
  EXPECT_EQ(ValueTag(data, 0x927C00C3, "Altitude"), nullptr);
}

// ---------------------------------------------------------------------------
// Damaged notes

namespace {

struct TMutationSource {
  std::string Name;
  Bytes Jpeg;
  size_t NoteStart = 0;  // in the file
  // Length of the stretch to damage, not the note's exact length; see MutationSources.
  size_t NoteSize = 0;
};

// The sample photos and notes built here; each note found by its first
// bytes (a Minolta directory's first entry holds "MLT0" 10 bytes in).
std::vector<TMutationSource> MutationSources() {
  std::vector<std::pair<std::string, Bytes>> photos;
  for (const char* name : {"32-lens_data.jpeg", "Nikon_COOLPIX_P1.jpg", "Konica_Minolta_DiMAGE_Z3.jpg"})
    photos.emplace_back(name, jpegtest::ReadFile(kSamples + name));
  photos.emplace_back("nikon", PhotoJpeg(PhotoApp1("NIKON CORPORATION", "NIKON D90", false,
                                                   Fixed(NikonTiffNote(NikonEntries(true), true)))));
  photos.emplace_back("minolta", PhotoJpeg(PhotoApp1("Minolta", "DiMAGE 7Hi", true,
                                                     MinoltaNote(Settings(65), true))));
  std::vector<TMutationSource> out;
  for (auto& [name, jpeg] : photos) {
    // The pattern includes the version byte, so it finds only the form with an embedded TIFF
    // header and not other places where the word occurs.
    const size_t nikon = Find(jpeg, "Nikon\0\x02"sv);
    const size_t minolta = Find(jpeg, "MLT0");
    // The 10 bytes before "MLT0" are the entry count (2) and the first entry's tag (2), type (2)
    // and count (4).
    const size_t start = nikon != std::string::npos ? nikon : minolta - 10;
    // Limited to 1500 bytes and to the byte before the file's last one, so start + size stays
    // below the file size. With a short note the stretch can run on into the bytes after it.
    const size_t size = std::min<size_t>(1500, jpeg.size() - start - 1);
    // `jpeg` is moved only here, after its size and contents have been used for start and size.
    out.push_back({name, std::move(jpeg), start, size});
  }
  return out;
}

}  // namespace

TEST(MakerNotesMinoltaNikonTest, DamagedNotesLoadWithWarningsOnly) {
  // A fixed seed makes each run damage the same bytes, so a reported round can be reproduced.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The low 8 bits are dropped because the low bits of such a generator repeat after short
    // periods. n must not be 0.
    return (seed >> 8) % n;
  };
  for (const TMutationSource& source : MutationSources()) {
    SCOPED_TRACE(source.Name);
    ASSERT_NE(source.NoteStart, std::string::npos);
    ASSERT_LT(source.NoteStart + source.NoteSize, source.Jpeg.size());
    int warned = 0;
    for (int round = 0; round < 150; ++round) {
      Bytes b = source.Jpeg;
      const size_t at = source.NoteStart + next(uint32_t(source.NoteSize));
      // The 150 rounds give each of the five kinds of damage 30 tries, each on a fresh copy of the
      // photo.
      switch (round % 5) {
        case 0:  // flipped bytes
          // The XOR value runs from 1 to 255, so a flip changes the byte it hits; a 0 would leave
          // it as it was.
          for (int i = 0; i < 4; ++i) b[source.NoteStart + next(uint32_t(source.NoteSize))] ^= uint8_t(1 + next(255));
          break;
        case 1:  // a count or offset far out
          for (size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = 0xFF;
          break;
        case 2:  // a small word: offsets that point back into the note (cycles)
          // In little-endian order the two bytes form a word from 0 to 255; in big-endian order
          // they form a multiple of 256.
          b[at] = uint8_t(next(256));
          if (at + 1 < b.size()) b[at + 1] = 0;
          break;
        case 3:  // the file ends inside the note
          b.resize(at);
          break;
        default:  // entry counts of the directories
          // The entry count stands at byte 18 of a Nikon note, which begins with 'N', and at byte
          // 0 of a Minolta note. Setting its first byte to $FF makes the count at least 255 in
          // little-endian order and at least 65280 in big-endian.
          b[source.NoteStart + (b[source.NoteStart] == 'N' ? 18 : 0)] = 0xFF;
          b[at] ^= 0x80;
          break;
      }
      TImgInfo info;
      ASSERT_NO_THROW(LoadJpeg(info, b)) << "round " << round;
      warned += info.HasWarnings();
    }
    // Not each kind of damage has to be noticed, but a low count would mean that the changes
    // hardly reach what the reader checks.
    EXPECT_GT(warned, 10);
  }
}

TEST(MakerNotesMinoltaTest, SettingsOutsideTheNoteAreSkipped) {
  // The note's length covers its directory only; the settings follow it in
  // the EXIF block but are not part of the note.
  Bytes app1 = PhotoApp1("Minolta", "DiMAGE 7", true, MinoltaNote(Settings(65), true));
  // The tag and type of the maker-note entry in big-endian order, as the photo is written; the
  // entry's count follows these 4 bytes.
  const size_t entry = Find(app1, "\x92\x7C\x00\x07"sv);
  ASSERT_NE(entry, std::string::npos);
  // 42 bytes: the entry count, three entries and the next-directory offset. The settings start
  // right behind, at byte 42 of the note, and so fall outside its new length.
  const Bytes count = Ordered32({2 + 3 * 12 + 4}, true);
  std::copy(count.begin(), count.end(), app1.begin() + long(entry) + 4);
  TImgInfo info;
  LoadJpeg(info, PhotoJpeg(app1));
  ASSERT_TRUE(info.ExifData);
  EXPECT_TRUE(SettingTags(*info.ExifData).empty());
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0003), nullptr);
  // The quality stands inside its directory entry, within the 42 bytes, so it is still read after
  // the settings entry has been skipped.
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0102)->GetAsInteger(), 2);
  ASSERT_EQ(info.Warnings.size(), 1u);
  EXPECT_NE(info.Warnings[0].find("outside the maker note"), std::string::npos);
}
