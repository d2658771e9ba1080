// The maker-note readers of Canon, Casio, Epson and Fuji: the values read
// from sample photos and from notes built here, compared with exiftool; the
// headers each make's note may begin with; damaged notes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "ExifReadTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgMakerNotesCanon.h"
#include "exif/imgMakerNotesCasio.h"
#include "exif/imgMakerNotesFuji.h"
#include "exif/imgMetadata.h"

using jpegtest::Bytes;

namespace {

// Builds small JPEG photos around maker notes made byte by byte, reads them and some sample photos
// with TImgInfo, and compares the tags with exiftool's output. A note starts as a TIfd, gets its
// make's header if it has one, and passes through ExifWithNote and JpegWith; the result is loaded
// from memory with Load, or written to a file when exiftool has to read it too. NoteTag finds a
// tag of the note's own IFD and ValueTag a value split out of a setting array. MutateNote damages
// a note in many ways and expects the load to survive. The last test saves changed photos and
// checks that the moved notes still read the same.
constexpr uint32_t kNote = 0x927C0000;

std::string Sample(const std::string& name) {
  return std::string(VELTRANO_SHARED) + "/samples/jpeg/" + name;
}

// ---------------------------------------------------------------------------
// Notes and photos built from bytes

void Put16(Bytes& b, size_t at, uint32_t v, bool be) {
  // The value is cut to its low 16 bits: 0x927C becomes 92 7C in big-endian order and 7C 92 in
  // little-endian. Both bytes must already exist in b, as nothing here grows or checks it.
  b[at] = uint8_t(be ? v >> 8 : v);
  b[at + 1] = uint8_t(be ? v : v >> 8);
}
// The shift binds tighter than the "|", so this is (high << 8) | low. These two undo Put16 and let
// MutateNote read a note's entry count.
uint32_t b16be(const Bytes& b, size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }
uint32_t b16le(const Bytes& b, size_t at) { return uint32_t(b[at + 1]) << 8 | b[at]; }
void Put32(Bytes& b, size_t at, uint32_t v, bool be) {
  // The shift runs 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 for little-endian, so 8 is stored
  // as 00 00 00 08 or 08 00 00 00.
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (be ? 24 - 8 * i : 8 * i));
}

// One IFD with its value area behind it.
class TIfd {
 public:
  // The byte order is fixed here because Shorts, Longs and Rational encode their values as soon as
  // they are added, not in Build.
  explicit TIfd(bool bigEndian) : FBig(bigEndian) {}
  // Takes data already in the IFD's byte order and does not check it against count; ExifWithNote
  // relies on that to add a Make entry with no data. Entries keep the order of the calls and are
  // not sorted by tag.
  TIfd& Raw(uint16_t tag, uint16_t type, uint32_t count, Bytes data) {
    FEntries.push_back({tag, type, count, std::move(data)});
    return *this;
  }
  // The count is the number of values, two bytes each. The type can be changed to label the same
  // 16 bits differently, but the element size stays two.
  TIfd& Shorts(uint16_t tag, const std::vector<uint32_t>& values, uint16_t type = 3) {
    Bytes d(values.size() * 2);
    for (size_t i = 0; i < values.size(); ++i) Put16(d, 2 * i, values[i], FBig);
    return Raw(tag, type, uint32_t(values.size()), d);
  }
  // Works as Shorts does, with four bytes per value; a single value therefore still fits inside
  // its entry.
  TIfd& Longs(uint16_t tag, const std::vector<uint32_t>& values, uint16_t type = 4) {
    Bytes d(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) Put32(d, 4 * i, values[i], FBig);
    return Raw(tag, type, uint32_t(values.size()), d);
  }
  // One rational is a numerator and a denominator, so the count is 1 for eight bytes, and Build
  // has to place them in the value area.
  TIfd& Rational(uint16_t tag, uint32_t num, uint32_t den) {
    Bytes d(8);
    Put32(d, 0, num, FBig);
    Put32(d, 4, den, FBig);
    return Raw(tag, 5, 1, d);
  }
  TIfd& Text(uint16_t tag, const std::string& text, size_t size = 0) {
    Bytes d(text.begin(), text.end());
    // size is a minimum that pads with zeros, and the text keeps at least one closing zero.
    // "NORMAL " with size 8 is seven characters and one zero; "Tokyo" without a size takes 6
    // bytes. The padding is part of the count.
    d.resize(std::max(size, text.size() + 1), 0);
    return Raw(tag, 2, uint32_t(d.size()), d);
  }
  // The IFD's bytes; value offsets are `base` + their place in the result.
  Bytes Build(uint32_t base) const {
    // Two bytes of entry count, twelve per entry and four for the next IFD's offset, which stay
    // zero to say that none follows. Two entries take 2 + 24 + 4 = 30 bytes.
    Bytes b(2 + 12 * FEntries.size() + 4, 0);
    Put16(b, 0, uint32_t(FEntries.size()), FBig);
    for (size_t i = 0; i < FEntries.size(); ++i) {
      const TEntry& e = FEntries[i];
      const size_t at = 2 + 12 * i;
      Put16(b, at, e.Tag, FBig);
      Put16(b, at + 2, e.Type, FBig);
      Put32(b, at + 4, e.Count, FBig);
      // Up to four bytes stand in the entry itself, at its start, with the rest left zero: a
      // big-endian short 3 is stored as 00 03 00 00. Longer data goes behind the IFD and the entry
      // holds its offset.
      if (e.Data.size() <= 4) {
        std::copy(e.Data.begin(), e.Data.end(), b.begin() + long(at + 8));
      } else {
        // Must run before the insert, since the present end of b is where the data will start.
        // With base 8 and a single entry b is 18 bytes long, so the offset is 26.
        Put32(b, at + 8, base + uint32_t(b.size()), FBig);
        b.insert(b.end(), e.Data.begin(), e.Data.end());
        // Keeps the next value at an even place in the result; it is even in the file too as long
        // as base is even.
        if (b.size() % 2) b.push_back(0);
      }
    }
    return b;
  }

 private:
  // Data is in file byte order already, so Build copies it as it stands and encodes only the
  // fields around it.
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
Bytes ExifWithNote(bool bigEndian, const std::string& make, const TNoteMaker& note) {
  // The TIFF header: "MM" or "II" for the byte order, the number 42, and the offset of IFD0, which
  // starts right behind these eight bytes.
  Bytes tiff = {uint8_t(bigEndian ? 'M' : 'I'), uint8_t(bigEndian ? 'M' : 'I'), 0, 0, 0, 0, 0, 0};
  Put16(tiff, 2, 42, bigEndian);
  Put32(tiff, 4, 8, bigEndian);
  Bytes makeText(make.begin(), make.end());
  // Adds the closing zero and one more byte if the length would be odd: "CASIO" takes 6 bytes,
  // "FUJIFILM" 8 + 1 + 1 = 10. This keeps the EXIF IFD and the note at even offsets.
  makeText.resize(make.size() + 1 + (make.size() + 1) % 2, 0);
  // The header's 8 bytes and an IFD of two entries (2 + 24 + 4) give 38. A third IFD0 entry, or
  // one with data in the value area, would make this sum wrong.
  const uint32_t makeAt = 8 + 2 + 24 + 4;
  const uint32_t exifAt = makeAt + uint32_t(makeText.size());
  // The EXIF IFD has one entry and takes 18 bytes. For the make "CASIO" it stands at 38 + 6 = 44
  // and the note at 62.
  const uint32_t noteAt = exifAt + 2 + 12 + 4;
  // The note is made only now because the offsets inside it may depend on where it stands, and its
  // size is needed for the entry below.
  const Bytes noteBytes = note(noteAt);
  TIfd ifd0(bigEndian);
  // Make is added without data, so Build writes nothing for it and the IFD stays at the 30 bytes
  // counted in makeAt. Its real count is given all the same, with the closing zero.
  ifd0.Raw(0x010F, 2, uint32_t(make.size() + 1), {}).Longs(0x8769, {exifAt});
  Bytes b0 = ifd0.Build(8);
  // The first entry starts at 2 and its value field 8 bytes later. An offset there is right only
  // for texts of more than four bytes, so the make needs at least four characters besides its
  // zero.
  Put32(b0, 2 + 8, makeAt, bigEndian);  // Make's text follows the IFD
  tiff.insert(tiff.end(), b0.begin(), b0.end());
  tiff.insert(tiff.end(), makeText.begin(), makeText.end());
  // One entry written by hand: count at 0, tag at 2, type 7 (undefined) at 4, size at 6, offset at
  // 10. The last four bytes stay zero, as no further IFD follows.
  Bytes exif(18, 0);
  Put16(exif, 0, 1, bigEndian);
  Put16(exif, 2, 0x927C, bigEndian);
  Put16(exif, 4, 7, bigEndian);
  Put32(exif, 6, uint32_t(noteBytes.size()), bigEndian);
  Put32(exif, 10, noteAt, bigEndian);
  tiff.insert(tiff.end(), exif.begin(), exif.end());
  tiff.insert(tiff.end(), noteBytes.begin(), noteBytes.end());
  // These six bytes stand before the TIFF header and are not counted in the offsets; FindNote adds
  // them again to find the header in the file.
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  return app1;
}

Bytes JpegWith(const Bytes& app1) {
  // 0xE1 is the APP1 marker. The frame and scan behind it make the segment part of a small JPEG
  // rather than a lone block of metadata.
  jpegtest::TJpegBuilder jpeg;
  jpeg.Segment(0xE1, app1).Frame(8, 8).Scan();
  return jpeg.Get();
}

void Load(TImgInfo& info, const Bytes& jpeg) {
  // Reads from memory, so the many loads of MutateNote need no files. Exceptions go through to the
  // caller, which is what the ASSERT_NO_THROW checks around it rely on.
  TImgMemoryStream stream(jpeg);
  info.LoadFromStream(stream);
}

// A JPEG file of the bytes in the test's folder.
std::string Written(const jpegtest::TTempDir& dir, const std::string& name, const Bytes& bytes) {
  // exiftool works on a path, so a photo compared with it has to be written out first.
  const std::string file = dir.File(name);
  jpegtest::WriteFile(file, bytes);
  return file;
}

// ---------------------------------------------------------------------------
// Looking at what was read

const TTag* NoteTag(const TImgInfo& info, uint16_t number) {
  // The note's word is joined with the tag number: 0x1000 is looked up as 0x927C1000. The result
  // is nullptr both without EXIF data and when the note has no such tag.
  return info.ExifData ? info.ExifData->FindTagByID(kNote | number) : nullptr;
}

// The value tag split out of a setting array, or nullptr.
const TTag* ValueTag(const TImgInfo& info, uint16_t arrayTag, int32_t index) {
  // A value tag carries the bare array number as its ID, 0x0001 for instance, while the array
  // itself is 0x927C0001. The ID comparison below therefore does not catch the array tag.
  if (!info.ExifData) return nullptr;
  for (int i = 0; i < info.ExifData->GetTagCount(); ++i) {
    const TTag* tag = info.ExifData->GetTagByIndex(i);
    if (tag->TagID != arrayTag) continue;
    // The values of one array share an ID and differ by Index. They may be of the integer or the
    // float class, so both casts are tried before moving on.
    if (auto* t = dynamic_cast<const TMakerNoteIntegerTag*>(tag); t && t->Index == index) return t;
    if (auto* t = dynamic_cast<const TMakerNoteFloatTag*>(tag); t && t->Index == index) return t;
  }
  return nullptr;
}

int CountValueTags(const TImgInfo& info, uint16_t arrayTag) {
  int n = 0;
  // The pointer is tested in the loop condition, so a photo without EXIF data gives 0 instead of a
  // crash.
  for (int i = 0; info.ExifData && i < info.ExifData->GetTagCount(); ++i) {
    const TTag* tag = info.ExifData->GetTagByIndex(i);
    if (tag->TagID == arrayTag && (dynamic_cast<const TMakerNoteIntegerTag*>(tag) ||
                                   dynamic_cast<const TMakerNoteFloatTag*>(tag)))
      ++n;
  }
  return n;
}

std::vector<std::pair<uint32_t, std::string>> NoteTagTexts(const TImgInfo& info) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (int i = 0; info.ExifData && i < info.ExifData->GetTagCount(); ++i) {
    const TTag* tag = info.ExifData->GetTagByIndex(i);
    // Takes the note's own tags by their high word and the split-out values by their small IDs.
    // Tags such as 0x0001010F of IFD0 pass neither test, so a change to IFD0 does not alter the
    // result. The order of the tags is kept and counts when two results are compared.
    if ((tag->TagID & 0xFFFF0000u) == kNote || tag->TagID <= 0xFFFF)
      out.emplace_back(tag->TagID, tag->Name + "=" + tag->GetAsString());
  }
  return out;
}

// exiftool's raw values ("-v" output) of the entries of binary maker-note
// sub-directories such as Canon's setting arrays, by exiftool's name.
std::map<std::string, std::string> ExiftoolBinaryValues(const std::string& file) {
  const std::string out = jpegtest::RunCommand("exiftool -v2 " + jpegtest::Quote(file));
  std::map<std::string, std::string> values;
  // Matches lines indented with "| " that read "Name = value": group 2 is the name and group 3 the
  // rest of the line. The whole line has to fit, so other output of the tool is passed over.
  static const std::regex line(R"(^ *(\| )+([A-Za-z0-9]+) = (.*)$)");
  std::istringstream in(out);
  std::string l;
  std::smatch m;
  // emplace leaves an existing key alone, so when a name is printed more than once its first value
  // is kept.
  while (std::getline(in, l))
    if (std::regex_match(l, m, line)) values.emplace(m[2], m[3]);
  return values;
}

const exiftest::TToolTag* ToolTag(const std::vector<exiftest::TToolTag>& tags,
                                  const std::string& name) {
  // Returns a pointer into the caller's vector, so the vector has to outlive it. The first tag
  // with the name is taken, and nullptr means there is none.
  for (const exiftest::TToolTag& t : tags)
    if (t.Name == name) return &t;
  return nullptr;
}

// Our raw value of an IFD tag equals exiftool's -n value.
void ExpectSameValue(const TTag* tag, const exiftest::TToolTag* tool) {
  // A fatal failure leaves only this helper and the calling test goes on. Callers can pass NoteTag
  // and ToolTag results unchecked, but must check for themselves before using the pointers
  // further.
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
  // The tool prints rationals such as 1/3 as rounded decimals, so an exact comparison would fail;
  // 1e-9 leaves room for that.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9);
}

// Every tag of our note whose number exiftool's group holds has exiftool's
// raw value, except the numbers exiftool converts even with -n (`converted`);
// returns how many were compared. (A name that stands twice in exiftool's
// group is listed once.)
int CompareByNumber(const TImgInfo& info, const std::string& file, const std::string& group,
                    std::initializer_list<uint16_t> converted = {}) {
  // The loop runs over exiftool's tags, and one that we do not have is skipped without a failure.
  // The callers therefore compare the returned count with a fixed number; without it, a note that
  // was not read at all would pass.
  const std::vector<exiftest::TToolTag> tool = exiftest::ExiftoolGroupTags(file, group);
  int compared = 0;
  for (const exiftest::TToolTag& t : tool) {
    if (std::find(converted.begin(), converted.end(), uint16_t(t.ID)) != converted.end()) continue;
    const TTag* tag = NoteTag(info, uint16_t(t.ID));
    // Undefined data is left out, which is why a Version entry of type 7 does not add to the
    // count.
    if (tag == nullptr || tag->TagType == ttUndefined) continue;
    SCOPED_TRACE(t.Name);
    ExpectSameValue(tag, &t);
    ++compared;
  }
  return compared;
}

}  // namespace

// ---------------------------------------------------------------------------
// Canon

namespace {

// Array is the setting array's tag number without the note's word and Index the element in it,
// just as ValueTag takes them. Name and ToolName often differ, as do the texts where Text is
// nullptr or not compared.
struct TCanonValue {
  uint16_t Array;
  int32_t Index;
  const char* Name;      // ours
  const char* ToolName;  // exiftool's
  const char* Text;      // the printed value both show, or nullptr
};

// The S40's camera settings, focal length and shot info values.
const TCanonValue kCanonS40Values[] = {
    {1, 1, "Macro mode", "MacroMode", "Normal"},
    {1, 2, "Self-timer", "SelfTimer", nullptr},
    {1, 3, "Quality", "Quality", "Superfine"},
    {1, 4, "Flash mode", "CanonFlashMode", "Auto"},
    {1, 5, "Drive mode", "ContinuousDrive", "Single"},
    {1, 7, "Focus mode", "FocusMode", "Single"},
    {1, 9, "Record mode", "RecordMode", "JPEG"},
    {1, 10, "Image size", "CanonImageSize", "Large"},
    {1, 11, "Easy shoot", "EasyMode", "Manual"},
    {1, 12, "Digital zoom", "DigitalZoom", "None"},
    {1, 13, "Contrast", "Contrast", "Normal"},
    {1, 14, "Saturation", "Saturation", "Normal"},
    {1, 15, "Sharpness", "Sharpness", nullptr},
    {1, 16, "CCD ISO", "CameraISO", "100"},
    {1, 17, "Metering mode", "MeteringMode", "Center-weighted average"},
    {1, 18, "Focus type", "FocusRange", "Auto"},
    {1, 19, "AFPoint", "AFPoint", "Center"},
    {1, 20, "Exposure mode", "CanonExposureMode", "Program AE"},
    {1, 23, "Long focal", "MaxFocalLength", nullptr},
    {1, 24, "Short focal", "MinFocalLength", nullptr},
    {1, 25, "Focal units", "FocalUnits", nullptr},
    {1, 28, "Flash activity", "FlashActivity", nullptr},
    {1, 29, "Flash details", "FlashBits", nullptr},
    {1, 32, "Focus mode", "FocusContinuous", "Single"},
    {1, 33, "AESetting", "AESetting", "Normal AE"},
    {1, 34, "Image stabilization", "ImageStabilization", nullptr},
    {2, 0, "FocalType", "FocalType", "Zoom"},
    {2, 1, "FocalLength", "FocalLength", nullptr},
    {4, 7, "WhiteBalance", "WhiteBalance", "Auto"},
    {4, 8, "Slow shutter", "SlowShutter", "Off"},
    {4, 9, "SequenceNumber", "SequenceNumber", nullptr},
    {4, 14, "AFPoint", "AFPointsInFocus", nullptr},
    {4, 15, "FlashBias", "FlashExposureComp", nullptr},
    {4, 19, "Distance", "FocusDistanceUpper", nullptr},
    {4, 21, "FNumber", "FNumber", nullptr},
    {4, 22, "Exposure time", "ExposureTime", nullptr},
    {4, 24, "Bulb duration", "BulbDuration", nullptr},
    {4, 26, "Camera type", "CameraType", "Compact"},
};

}  // namespace

TEST(CanonMakerNote, PowerShotS40AgreesWithExiftool) {
  const std::string file = Sample("Canon_PowerShot_S40.jpg");
  TImgInfo info;
  ASSERT_NO_THROW(info.LoadFromFile(file));
  ASSERT_TRUE(info.ExifData);
  // An undamaged photo must give no warning at all; the text is printed if it does.
  EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();

  // Two views of the same file: raw numbers from the verbose output, and the printed texts, asked
  // for with false as the last argument.
  const std::map<std::string, std::string> raw = ExiftoolBinaryValues(file);
  const std::vector<exiftest::TToolTag> printed = exiftest::ExiftoolGroupTags(file, "Canon", false);
  for (const TCanonValue& v : kCanonS40Values) {
    SCOPED_TRACE(v.ToolName);
    const TTag* tag = ValueTag(info, v.Array, v.Index);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Name, v.Name);
    ASSERT_EQ(raw.count(v.ToolName), 1u);
    // exiftool reads some elements as signed: compare the 16 bits.
    const int64_t want = std::stoll(raw.at(v.ToolName)) & 0xFFFF;
    // The self-timer is stored in tenths of a second and its tag gives seconds, so a raw 25 has to
    // come back as 2.5. The other elements are compared as integers.
    if (v.Array == 1 && v.Index == 2)
      EXPECT_DOUBLE_EQ(tag->GetAsFloat(), double(want) / 10);
    else
      EXPECT_EQ(tag->GetAsInteger(), want);
    // The expected text is checked against both sides, so a change in the tool's wording shows up
    // apart from a change in ours.
    if (v.Text) {
      const exiftest::TToolTag* t = ToolTag(printed, v.ToolName);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(exiftest::ToolText(t->Value), v.Text);
      EXPECT_EQ(tag->GetAsString(), v.Text);
    }
  }

  const std::vector<exiftest::TToolTag> numeric = exiftest::ExiftoolGroupTags(file, "Canon");
  const std::pair<uint16_t, const char*> ifdTags[] = {{0x0006, "CanonImageType"},
                                                      {0x0007, "CanonFirmwareVersion"},
                                                      {0x0008, "FileNumber"},
                                                      {0x0009, "OwnerName"}};
  for (const auto& [number, toolName] : ifdTags) {
    SCOPED_TRACE(toolName);
    ExpectSameValue(NoteTag(info, number), ToolTag(numeric, toolName));
  }
  EXPECT_EQ(NoteTag(info, 0x0006)->Name, "ImageType");
  EXPECT_EQ(NoteTag(info, 0x0009)->GetAsString(), "Andreas Huggel");
  // Entries the table does not define ($0003, $0000, $0010, $000D) are left out.
  for (uint16_t number : {0x0000, 0x0003, 0x000D, 0x0010}) EXPECT_EQ(NoteTag(info, number), nullptr);
  // The S40 has 40 camera settings: all 26 of their rows; 27 shot-info elements, 13 rows.
  EXPECT_EQ(CountValueTags(info, 1), 26);
  // Both rows of this array are in kCanonS40Values, so the count also shows that no further value
  // was added.
  EXPECT_EQ(CountValueTags(info, 2), 2);
  // kCanonS40Values lists ten shot-info values, so three of these thirteen are counted here but
  // not compared with exiftool.
  EXPECT_EQ(CountValueTags(info, 4), 13);
}

namespace {

// A Canon note with camera settings of `settings` elements, focal length,
// shot info and the text and number tags, in the byte order given.
Bytes CanonPhoto(bool bigEndian, size_t settings = 35) {
  // Captures by value, so the lambda holds its own copies of settings and bigEndian. With 35
  // elements the indexes run to 34, the highest camera-settings index in kCanonS40Values.
  return JpegWith(ExifWithNote(bigEndian, "Canon", [=](uint32_t at) {
    std::vector<uint32_t> cs(settings);
    // Filler that differs from element to element, so a value taken from the wrong index shows:
    // element 23 is 69 and element 24 is 72.
    for (size_t i = 0; i < settings; ++i) cs[i] = uint32_t(i * 3);
    cs[0] = uint32_t(2 * settings);  // element 0 holds the array's size in bytes
    // The size checks let the array be shorter than 35: with six elements the lines for 13 and 19
    // are skipped. At least one element is needed, since element 0 is written without a check.
    if (settings > 2) cs[2] = 25;  // self-timer 2.5 s
    if (settings > 3) cs[3] = 5;   // Superfine
    if (settings > 13) cs[13] = 0xFFFF;  // low contrast
    if (settings > 19) cs[19] = 0x3001;
    std::vector<uint32_t> shot(29);
    for (size_t i = 0; i < shot.size(); ++i) shot[i] = uint32_t(1000 + i);
    shot[0] = uint32_t(2 * shot.size());
    // As a signed 16-bit number this is 65504 - 65536 = -32, and the tag shows it in steps of 1/32
    // EV.
    shot[15] = 65504;  // -1 EV
    shot[26] = 250;
    // The entry 0x0005 comes last although its number is lower than the ones before it, so the IFD
    // is not sorted by tag. The note has no header, and its offsets count from the TIFF header
    // through at.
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

}  // namespace

TEST(CanonMakerNote, BuiltNoteAgreesWithExiftoolInBothByteOrders) {
  jpegtest::TTempDir dir;
  // Holds one list of IDs, names and texts per byte order, to be compared after the loop.
  std::vector<std::vector<std::pair<uint32_t, std::string>>> texts;
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const std::string file = Written(dir, bigEndian ? "mm.jpg" : "ii.jpg", CanonPhoto(bigEndian));
    TImgInfo info;
    ASSERT_NO_THROW(info.LoadFromFile(file));
    EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
    const std::vector<exiftest::TToolTag> tool = exiftest::ExiftoolGroupTags(file, "Canon");
    const std::pair<uint16_t, const char*> ifdTags[] = {
        {0x0006, "CanonImageType"}, {0x0007, "CanonFirmwareVersion"}, {0x0008, "FileNumber"},
        {0x0009, "OwnerName"},      {0x000C, "SerialNumber"}};
    for (const auto& [number, toolName] : ifdTags) {
      SCOPED_TRACE(toolName);
      ExpectSameValue(NoteTag(info, number), ToolTag(tool, toolName));
    }
    EXPECT_EQ(NoteTag(info, 0x000C)->Name, "CameraSerialNumber");
    // No definition of $0005 (panorama): neither the tag nor values of it.
    EXPECT_EQ(NoteTag(info, 0x0005), nullptr);
    EXPECT_EQ(CountValueTags(info, 5), 0);
    const std::map<std::string, std::string> raw = ExiftoolBinaryValues(file);
    for (const auto& [array, index, toolName] :
         {std::tuple{1, 3, "Quality"}, {1, 13, "Contrast"}, {1, 19, "AFPoint"},
          {1, 23, "MaxFocalLength"}, {1, 24, "MinFocalLength"}, {1, 25, "FocalUnits"},
          {2, 1, "FocalLength"}, {4, 15, "FlashExposureComp"}, {4, 26, "CameraType"}}) {
      SCOPED_TRACE(toolName);
      ASSERT_EQ(raw.count(toolName), 1u);
      const TTag* tag = ValueTag(info, uint16_t(array), index);
      ASSERT_NE(tag, nullptr);
      // The mask brings signed output to the stored bits: -32 & 0xFFFF is 65504, which is what
      // CanonPhoto puts in shot-info element 15.
      EXPECT_EQ(tag->GetAsInteger(), std::stoll(raw.at(toolName)) & 0xFFFF);
    }
    EXPECT_EQ(ValueTag(info, 1, 2)->GetAsString(), "2.5 s");
    EXPECT_EQ(ValueTag(info, 1, 3)->GetAsString(), "Superfine");
    EXPECT_EQ(ValueTag(info, 1, 13)->GetAsString(), "Low");
    EXPECT_EQ(ValueTag(info, 1, 19)->GetAsString(), "Auto AF point selection");
    EXPECT_EQ(ValueTag(info, 4, 15)->GetAsString(), "-1 EV");
    EXPECT_EQ(CountValueTags(info, 1), 26);
    // CanonPhoto writes 29 shot-info elements, two more than the sample photo's 27, and they bring
    // two more values than the 13 found there.
    EXPECT_EQ(CountValueTags(info, 4), 15);
    texts.push_back(NoteTagTexts(info));
  }
  // Not only the numbers but the order of the tags must be the same in both byte orders.
  EXPECT_EQ(texts[0], texts[1]);
}

TEST(CanonMakerNote, ShortSettingArrayAddsTheValuesItHolds) {
  TImgInfo info;
  Load(info, CanonPhoto(false, 6));
  // Six elements have the indexes 0 to 5. Element 0 is the array's size and gives no value, so
  // five values remain, and index 7 lies past the end.
  for (int index : {1, 2, 3, 4, 5}) EXPECT_NE(ValueTag(info, 1, index), nullptr) << index;
  EXPECT_EQ(ValueTag(info, 1, 7), nullptr);
  EXPECT_EQ(CountValueTags(info, 1), 5);
  EXPECT_EQ(ValueTag(info, 1, 2)->GetAsFloat(), 2.5);
}

TEST(CanonMakerNote, ArrayOfAnotherTypeAddsOnlyTheTag) {
  // A reader whose table types $0001 as 32-bit: the array tag alone.
  class TLongCanon : public TCanonMakerNoteReader {
   public:
    using TCanonMakerNoteReader::TCanonMakerNoteReader;
    // Replaces the whole table by a single row. The note still stores 0x0001 as type 3 while the
    // row says type 4, and this mismatch is what must keep the array from being split.
    void BuildTagDefs(TImgStream&) override {
      TagDefs.AddTag(kNote | 0x0001, "ExposureInfo1", 4, 1, "");
    }
  };
  // The reader list is shared by the tests in this program, so it is copied before the
  // registration and put back right after the load. Otherwise later tests would read their notes
  // with TLongCanon.
  const std::vector<TReaderItem> saved = MakerNoteReaderList();
  // The test counts on the reader registered last being chosen for this make over the one already
  // in the list.
  RegisterMakerNoteReader(&MakeMakerNoteReader<TLongCanon>, "Canon", "");
  TImgInfo info;
  Load(info, CanonPhoto(false));
  MakerNoteReaderList() = saved;
  EXPECT_NE(NoteTag(info, 0x0001), nullptr);
  EXPECT_EQ(CountValueTags(info, 1), 0);
}

// ---------------------------------------------------------------------------
// Fuji

TEST(FujiMakerNote, FinePixE500AgreesWithExiftool) {
  const std::string file = Sample("Fujifilm_FinePix_E500.jpg");
  TImgInfo info;
  ASSERT_NO_THROW(info.LoadFromFile(file));
  ASSERT_TRUE(info.ExifData);
  EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
  const std::vector<exiftest::TToolTag> tool = exiftest::ExiftoolGroupTags(file, "FujiFilm");
  const std::vector<exiftest::TToolTag> printed =
      exiftest::ExiftoolGroupTags(file, "FujiFilm", false);
  struct TCase {
    uint16_t Number;
    const char* Name;
    const char* ToolName;
    const char* Text;  // printed by both, or nullptr
  };
  const TCase cases[] = {
      {0x1000, "Quality", "Quality", nullptr},
      {0x1001, "Sharpness", "Sharpness", "0 (normal)"},
      {0x1002, "WhiteBalance", "WhiteBalance", "Auto"},
      {0x1003, "Saturation", "Saturation", "0 (normal)"},
      {0x1010, "FlashMode", "FujiFlashMode", "Off"},
      {0x1011, "FlashStrength", "FlashExposureComp", nullptr},
      {0x1020, "Macro", "Macro", "On"},
      {0x1021, "FocusMode", "FocusMode", "Auto"},
      {0x1030, "SlowSync", "SlowSync", "Off"},
      {0x1031, "PictureMode", "PictureMode", "Auto"},
      {0x1032, "ExposureCount", "ExposureCount", nullptr},
      {0x1100, "AutoBracketing", "AutoBracketing", "Off"},
      {0x1101, "SequenceNumber", "SequenceNumber", nullptr},
      {0x1210, "ColorMode", "ColorMode", "Chrome"},
      {0x1300, "BlurWarning", "BlurWarning", "None"},
      {0x1301, "FocusWarning", "FocusWarning", "Good"},
      {0x1302, "ExposureWarning", "ExposureWarning", "Good"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ToolName);
    const TTag* tag = NoteTag(info, c.Number);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Name, c.Name);
    // A tag missing on exiftool's side arrives here as nullptr and is reported as a failure of
    // this case.
    ExpectSameValue(tag, ToolTag(tool, c.ToolName));
    if (c.Text) {
      EXPECT_EQ(exiftest::ToolText(ToolTag(printed, c.ToolName)->Value), c.Text);
      EXPECT_EQ(tag->GetAsString(), c.Text);
    }
  }
  EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x1000)), "FINE");
  EXPECT_EQ(NoteTag(info, 0x0000)->Name, "Version");
  // The table above names 17 tags; comparing by number takes in two more that have no expected
  // name or text here.
  EXPECT_EQ(CompareByNumber(info, file, "FujiFilm"), 19);  // all but the Version bytes
}

namespace {

// A "FUJIFILM" note: little-endian IFD at `ifdAt`, offsets from the note's start.
Bytes FujiNote(uint32_t ifdAt = 12) {
  // The IFD is little-endian whatever the photo's byte order is, and the tests use that to tell
  // the two apart.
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
  // The four bytes behind the eight letters hold the place of the IFD, counted from the note's
  // first byte.
  Put32(note, 8, ifdAt, false);
  // Fills the gap up to the IFD with zeros. ifdAt must be at least 12, as a smaller value would
  // cut off part of the header.
  note.resize(ifdAt, 0);
  // The base is the IFD's place within the note, not within the file, so value offsets count from
  // the note's start. The function therefore needs no position from ExifWithNote.
  const Bytes b = ifd.Build(ifdAt);
  note.insert(note.end(), b.begin(), b.end());
  return note;
}

}  // namespace

TEST(FujiMakerNote, HeaderNoteIsLittleEndianWithOffsetsFromItsStart) {
  jpegtest::TTempDir dir;
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian photo" : "little-endian photo");
    // The IFD is put at 16 instead of directly behind the header at 12, so the test passes only if
    // the reader follows the offset in the header.
    const std::string file = Written(
        dir, bigEndian ? "mm.jpg" : "ii.jpg",
        JpegWith(ExifWithNote(bigEndian, "FUJIFILM", [](uint32_t) { return FujiNote(16); })));
    TImgInfo info;
    ASSERT_NO_THROW(info.LoadFromFile(file));
    EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
    // FujiNote writes nine entries; the Version bytes are undefined data and are skipped, which
    // leaves eight.
    EXPECT_EQ(CompareByNumber(info, file, "FujiFilm"), 8);
    // The note holds "NORMAL " with a trailing space, which is gone from the text compared here.
    EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x1000)), "NORMAL");
    EXPECT_EQ(NoteTag(info, 0x1002)->GetAsString(), "Daylight");
    EXPECT_EQ(NoteTag(info, 0x1010)->GetAsString(), "On");
    EXPECT_EQ(NoteTag(info, 0x1021)->GetAsString(), "Manual");
    EXPECT_EQ(NoteTag(info, 0x1400)->GetAsString(), "Wide");
  }
}

TEST(FujiMakerNote, NoteWithoutHeaderIsAnIfdAtItsFirstByte) {
  TImgInfo info;
  // Without the header the note uses the photo's byte order and offsets from the TIFF header,
  // hence Build(at). The text takes eight bytes and so lies in the value area, where a wrong
  // offset base would be noticed.
  Load(info, JpegWith(ExifWithNote(false, "FUJIFILM", [](uint32_t at) {
         return TIfd(false).Text(0x1000, "FINE   ", 8).Shorts(0x1021, {1}).Build(at);
       })));
  ASSERT_NE(NoteTag(info, 0x1000), nullptr);
  EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x1000)), "FINE");
  EXPECT_EQ(NoteTag(info, 0x1021)->GetAsInteger(), 1);
}

TEST(FujiMakerNote, IfdOffsetOutsideTheNoteIsAWarning) {
  // The first offset is near the top of 32 bits, where adding even 16 wraps round to 0. The second
  // is an ordinary number just too large for this note.
  for (uint32_t ifdAt : {0xFFFFFFF0u, 200u}) {
    SCOPED_TRACE(ifdAt);
    TImgInfo info;
    // The note is 142 bytes long: 12 of header, 2 + 9 * 12 + 4 = 114 of IFD and 16 of values. An
    // IFD at 200 is therefore outside it.
    Bytes note = FujiNote();
    Put32(note, 8, ifdAt, false);
    ASSERT_NO_THROW(Load(info, JpegWith(ExifWithNote(false, "FUJIFILM",
                                                     [&](uint32_t) { return note; }))));
    ASSERT_TRUE(info.ExifData);
    EXPECT_EQ(NoteTag(info, 0x1000), nullptr);
    EXPECT_FALSE(info.Warnings.empty());
    EXPECT_NE(info.ExifData->FindTagByID(0x0001010F), nullptr);
  }
}

// ---------------------------------------------------------------------------
// Damaged notes: warnings only, the rest of the EXIF data kept

namespace {

// Where a photo's maker note stands in the JPEG's bytes.
struct TNoteSpan {
  size_t Tiff = 0;   // the TIFF header's position
  size_t Start = 0;  // the note's first byte
  size_t Size = 0;
  // Taken from the photo's TIFF header. A note may have an order of its own, which MutateNote is
  // then told separately.
  bool BigEndian = false;
};

// Loads the undamaged photo and lets the reader say where the note is, so the tests need not
// repeat the layout of ExifWithNote and can use sample photos as well.
TNoteSpan FindNote(const Bytes& jpeg) {
  TImgInfo info;
  Load(info, jpeg);
  TNoteSpan span;
  const uint8_t sig[] = {'E', 'x', 'i', 'f', 0, 0};
  // Finds the first EXIF signature in the file. The search covers plain bytes, so the photo should
  // have no such sequence before its EXIF segment.
  const auto at = std::search(jpeg.begin(), jpeg.end(), std::begin(sig), std::end(sig));
  const auto* note = info.ExifData ? dynamic_cast<const TReadMakerNoteTag*>(
                                         info.ExifData->FindTagByID(0x8769927C))
                                   : nullptr;
  if (at == jpeg.end() || note == nullptr) {
    // The span returned here has size 0, so the size assertion at the start of MutateNote stops it
    // before it touches any bytes.
    ADD_FAILURE() << "no maker note";
    return span;
  }
  // Skips the six signature bytes; the note's OriginalOffset is counted from this point.
  span.Tiff = size_t(at - jpeg.begin()) + 6;
  span.Start = span.Tiff + size_t(note->OriginalOffset);
  span.Size = note->RawData.size();
  span.BigEndian = jpeg[span.Tiff] == 'M';
  return span;
}

// Loads the damaged photo: no exception, the IFD0 make still there.
void ExpectLoadsWithWarningsOnly(const Bytes& jpeg, const std::string& what) {
  SCOPED_TRACE(what);
  TImgInfo info;
  ASSERT_NO_THROW(Load(info, jpeg));
  ASSERT_TRUE(info.ExifData);
  // 0x0001010F is the make in IFD0, outside the note. Damage to the note must not cost the photo
  // its other tags.
  EXPECT_NE(info.ExifData->FindTagByID(0x0001010F), nullptr);
  for (int i = 0; i < info.ExifData->GetTagCount(); ++i) {
    TTag* tag = info.ExifData->GetTagByIndex(i);
    // Each tag is also turned into text, because a broken count or type may only matter when the
    // value is used. An EImgMeta is accepted here; an exception of another kind would fail the
    // test.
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
void MutateNote(const Bytes& jpeg, size_t ifdStart, std::optional<bool> noteBigEndian = {}) {
  TNoteSpan n = FindNote(jpeg);
  if (noteBigEndian) n.BigEndian = *noteBigEndian;
  // Makes sure the entry count at ifdStart lies inside the note, and that the remainder by n.Size
  // below does not divide by zero.
  ASSERT_GT(n.Size, ifdStart + 2);
  const size_t ifd = n.Start + ifdStart;
  uint32_t seed = 12345;
  // A small generator with a fixed seed, so a failing round comes out the same in the next run.
  // The comma first steps the seed and then returns 24 of its bits, leaving out the low eight,
  // which repeat in short cycles.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int round = 0; round < 150; ++round) {
    Bytes b = jpeg;
    const int flips = 1 + int(next() % 6);
    // Changes one to six bytes inside the note only, so IFD0 and the EXIF IFD stay whole. Under
    // C++17 the right side is evaluated first, so the new value is drawn before the position.
    for (int k = 0; k < flips; ++k) b[n.Start + next() % n.Size] = uint8_t(next());
    ExpectLoadsWithWarningsOnly(b, "flipped bytes, round " + std::to_string(round));
  }
  {
    Bytes b = jpeg;
    // 65535 entries of 12 bytes would need 786420 bytes, far more than a small note has.
    Put16(b, ifd, 0xFFFF, n.BigEndian);
    ExpectLoadsWithWarningsOnly(b, "entry count 65535");
  }
  // Read from the undamaged photo, so the loop visits the entries that are really there. Its
  // second condition also stops it at the end of the note.
  const size_t entries = size_t(n.BigEndian ? b16be(jpeg, ifd) : b16le(jpeg, ifd));
  for (size_t e = 0; e < entries && ifdStart + 2 + 12 * (e + 1) <= n.Size; ++e) {
    const size_t at = ifd + 2 + 12 * e;
    Bytes outside = jpeg;
    // At four bytes an element this count times the size no longer fits in 32 bits, and the offset
    // is sixteen short of wrapping. Sums and products made in 32 bits would look small and valid.
    Put32(outside, at + 4, 0x7FFFFFFF, n.BigEndian);
    Put32(outside, at + 8, 0xFFFFFFF0, n.BigEndian);
    ExpectLoadsWithWarningsOnly(outside, "count and offset outside, entry " + std::to_string(e));
    Bytes cycle = jpeg;
    // Turns the entry into an IFD pointer (type 13, count 1) with the place of the IFD it stands
    // in, counted from the TIFF header. A reader that followed such a pointer without a limit
    // would not end.
    Put16(cycle, at + 2, 13, n.BigEndian);
    Put32(cycle, at + 4, 1, n.BigEndian);
    Put32(cycle, at + 8, uint32_t(ifd - n.Tiff), n.BigEndian);
    ExpectLoadsWithWarningsOnly(cycle, "directory pointing to itself, entry " + std::to_string(e));
  }
  // The step gives at most about 40 cuts: a note of 142 bytes is cut every 4 bytes. The first cut
  // leaves none of the note, and the APP1 length still promises the full segment, so the data ends
  // too early.
  for (size_t cut = n.Start; cut < n.Start + n.Size; cut += 1 + n.Size / 40)
    ExpectLoadsWithWarningsOnly(Bytes(jpeg.begin(), jpeg.begin() + long(cut)),
                                "cut at " + std::to_string(cut));
}

// The photo's EXIF segment alone, in a JPEG of its own.
Bytes ExifSegmentOf(const std::string& file) {
  // Takes the first APP1 segment. Whole begins with two marker bytes and two length bytes, which
  // are dropped because JpegWith writes its own. Without the image data each copy made by
  // MutateNote stays small.
  for (const jpegtest::TSeg& seg : jpegtest::Split(jpegtest::ReadFile(file)))
    if (seg.Type == 0xE1) return JpegWith(Bytes(seg.Whole.begin() + 4, seg.Whole.end()));
  ADD_FAILURE() << "no APP1 in " << file;
  return {};
}

}  // namespace

TEST(DamagedMakerNotes, CanonAndFujiLoadWithWarningsOnly) {
  MutateNote(ExifSegmentOf(Sample("Canon_PowerShot_S40.jpg")), 0);
  MutateNote(CanonPhoto(true), 0);
  // The header takes 12 bytes, and the note's IFD is little-endian, so the order is given instead
  // of taken from the photo. The built note below is damaged in a big-endian photo for the same
  // reason.
  MutateNote(ExifSegmentOf(Sample("Fujifilm_FinePix_E500.jpg")), 12, false);
  MutateNote(JpegWith(ExifWithNote(true, "FUJIFILM", [](uint32_t) { return FujiNote(); })), 12,
             false);
}

// ---------------------------------------------------------------------------
// Casio

namespace {

// Takes a string_view because the headers hold zero bytes: "QVC\0\0\0"sv is six bytes long, while
// a plain C string would end after the C.
Bytes Prefixed(std::string_view header, const Bytes& rest) {
  Bytes b(header.begin(), header.end());
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

using namespace std::string_view_literals;

// A first-version note: a big-endian IFD at the note's first byte.
Bytes CasioNote1(uint32_t at) {
  // Each value here fits into the four bytes of its entry, so the IFD has no value area and holds
  // no offsets that depend on at.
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
Bytes CasioNote2(uint32_t at) {
  // The IFD starts six bytes into the note, so the base is at + 6 and offsets count from the TIFF
  // header. The rational and "Tokyo" lie in the value area and depend on it, while {640, 480} just
  // fits into its entry.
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

}  // namespace

TEST(CasioMakerNote, FirstVersionIsBigEndianAndAgreesWithExiftool) {
  jpegtest::TTempDir dir;
  for (bool bigEndianPhoto : {false, true}) {
    SCOPED_TRACE(bigEndianPhoto ? "big-endian photo" : "little-endian photo");
    // CasioNote1 is passed as the note maker itself. It is big-endian in both rounds, so the
    // little-endian photo shows that the reader does not take over the photo's order.
    const std::string file =
        Written(dir, "v1.jpg", JpegWith(ExifWithNote(bigEndianPhoto, "CASIO", CasioNote1)));
    TImgInfo info;
    ASSERT_NO_THROW(info.LoadFromFile(file));
    EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
    // exiftool shows the object distance in metres; FlashIntensity stands twice.
    EXPECT_EQ(CompareByNumber(info, file, "Casio", {0x0006}), 12);
    const std::pair<uint16_t, const char*> texts[] = {
        {0x0001, "Night scene"}, {0x0002, "Fine"},    {0x0003, "Macro"},
        {0x0004, "Red-eye reduction"}, {0x0005, "Normal"}, {0x0006, "1500 mm"},
        {0x0007, "Tungsten"},    {0x000A, "2x digital zoom"}, {0x000B, "Hard"},
        {0x000C, "Low"},         {0x0017, "Sepia"},   {0x0019, "Weak"}};
    for (const auto& [number, text] : texts) {
      SCOPED_TRACE(number);
      ASSERT_NE(NoteTag(info, number), nullptr);
      EXPECT_EQ(NoteTag(info, number)->GetAsString(), text);
    }
    // $000A stands twice in the table: the 32-bit row names it.
    const TTagDef* zoom = nullptr;
    // Builds the table once more to look at the row itself, not only at the tag read with it.
    TTagDefList defs;
    BuildCasioTagDefs1(defs);
    zoom = defs.FindByID(kNote | 0x000A);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->Name, "DigitalZoom");
    EXPECT_EQ(zoom->TagType, ttUInt32);
    // 0x20000 is 131072 and needs more than 16 bits, so reading it through the 16-bit row would
    // lose the value.
    EXPECT_EQ(NoteTag(info, 0x000A)->GetAsInteger(), 0x20000);
  }
}

TEST(CasioMakerNote, FirstVersionNeedsTheMakeCasioItself) {
  TImgInfo info;
  // The note is the same one that is read under the make "CASIO"; only the make is longer. A match
  // on the beginning of the make would find the tags and fail the checks below.
  Load(info, JpegWith(ExifWithNote(false, "CASIO COMPUTER CO.,LTD", CasioNote1)));
  ASSERT_TRUE(info.ExifData);
  EXPECT_EQ(NoteTag(info, 0x0001), nullptr);
  EXPECT_EQ(NoteTag(info, 0x0002), nullptr);
}

TEST(CasioMakerNote, QvcNoteIsReadWithTheSecondTableWhateverTheMakeSays) {
  jpegtest::TTempDir dir;
  // Both makes are tried because the shorter one also selects the first-version reader; the "QVC"
  // header has to decide before the make does.
  for (const char* make : {"CASIO COMPUTER CO.,LTD", "CASIO"}) {
    for (bool bigEndianPhoto : {false, true}) {
      SCOPED_TRACE(std::string(make) + (bigEndianPhoto ? ", big-endian photo" : ""));
      const std::string file =
          Written(dir, "v2.jpg", JpegWith(ExifWithNote(bigEndianPhoto, make, CasioNote2)));
      TImgInfo info;
      ASSERT_NO_THROW(info.LoadFromFile(file));
      EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
      // CasioNote2 writes eleven entries. One of the two named ISO is missing from the tool's
      // list, so ten are compared.
      EXPECT_EQ(CompareByNumber(info, file, "Casio"), 10);  // ISO stands twice
      // Tag numbers both tables hold take the second table's names and texts.
      const std::tuple<uint16_t, const char*, const char*> cases[] = {
          {0x0002, "PreviewImageSize", "640,480"},
          {0x0008, "QualityMode", "Fine"},
          {0x0009, "ImageSize", "2048 x 1536"},
          {0x000D, "FocusMode", "Macro"},
          {0x0014, "ISOSpeed", "64"},
          {0x0019, "WhiteBalance", "Daylight"},
          {0x0020, "Contrast", "High"},
          {0x3002, "Quality", "Fine"},
          {0x3006, "HometownCity", "Tokyo"},
          {0x3014, "ISO", "200"},
      };
      for (const auto& [number, name, text] : cases) {
        SCOPED_TRACE(name);
        const TTag* tag = NoteTag(info, number);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->Name, name);
        EXPECT_EQ(tag->GetAsString(), text);
      }
      // The rational 63/10 is stored in the value area, so this also checks the offsets behind the
      // six-byte header.
      EXPECT_NEAR(NoteTag(info, 0x001D)->GetAsFloat(), 6.3, 1e-9);
    }
  }
}

// ---------------------------------------------------------------------------
// Epson

namespace {

// at is the place of the IFD, not of the note, so a caller that puts a header in front has to add
// its length. The 14 bytes of the comment go to the value area and show whether the offsets are
// read from the right base.
Bytes EpsonIfd(bool bigEndian, uint32_t at) {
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

}  // namespace

TEST(EpsonMakerNote, HeaderNoteHasItsIfdAtEightAndOffsetsFromTheTiffHeader) {
  jpegtest::TTempDir dir;
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const std::string file =
        Written(dir, "epson.jpg", JpegWith(ExifWithNote(bigEndian, "SEIKO EPSON CORP.", [=](uint32_t at) {
                  // The header is eight bytes long and the same in both byte orders; the IFD
                  // behind it follows the photo's order.
                  return Prefixed("EPSON\0\1\0"sv, EpsonIfd(bigEndian, at + 8));
                })));
    TImgInfo info;
    ASSERT_NO_THROW(info.LoadFromFile(file));
    EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
    // exiftool reads these notes with its Olympus table, without the comment.
    EXPECT_EQ(CompareByNumber(info, file, "Olympus"), 6);
    EXPECT_EQ(NoteTag(info, 0x0201)->Name, "JpegQuality");
    // The comment's offset counts from the TIFF header for exiftool too.
    const std::string comment = jpegtest::RunCommand(
        "exiftool -u -s -s -s -Olympus:Olympus_0x020a " + jpegtest::Quote(file));
    // The three -s options make exiftool print the bare value, so its output is the text and a
    // newline. -u is needed to get a tag the tool does not know by name.
    EXPECT_EQ(comment, "Holiday photo\n");
    EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x020A)), "Holiday photo");
    EXPECT_EQ(NoteTag(info, 0x020B)->GetAsInteger(), 2048);
    EXPECT_EQ(NoteTag(info, 0x020C)->GetAsInteger(), 1536);
  }
}

TEST(EpsonMakerNote, NoteWithoutHeaderIsAnIfdAtItsFirstByte) {
  TImgInfo info;
  // No header here, so at is passed on unchanged: the IFD begins with the note.
  Load(info, JpegWith(ExifWithNote(false, "EPSON", [](uint32_t at) { return EpsonIfd(false, at); })));
  ASSERT_NE(NoteTag(info, 0x020A), nullptr);
  EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x020A)), "Holiday photo");
  EXPECT_EQ(NoteTag(info, 0x020B)->GetAsInteger(), 2048);
}

TEST(DamagedMakerNotes, CasioAndEpsonLoadWithWarningsOnly) {
  // The photos of the first two calls are little-endian but their notes are big-endian, so the
  // order is given. The second argument is the header's length: 0 here, 6 behind "QVC" and 8
  // behind "EPSON".
  MutateNote(JpegWith(ExifWithNote(false, "CASIO", CasioNote1)), 0, true);
  MutateNote(JpegWith(ExifWithNote(false, "CASIO COMPUTER CO.,LTD", CasioNote2)), 6, true);
  MutateNote(JpegWith(ExifWithNote(true, "EPSON", [](uint32_t at) {
               return Prefixed("EPSON\0\1\0"sv, EpsonIfd(true, at + 8));
             })),
             8);
}

// ---------------------------------------------------------------------------
// Copies keep the notes readable

TEST(MakerNoteCopies, BuiltNotesReadTheSameFromACopy) {
  // Each row holds a file name, the group under which exiftool lists the note, and the photo. The
  // last row uses the group "Olympus", since that is the table the tool reads such notes with.
  const std::tuple<const char*, const char*, Bytes> photos[] = {
      {"canon-mm", "Canon", CanonPhoto(true)},
      {"fuji-mm", "FujiFilm",
       JpegWith(ExifWithNote(true, "FUJIFILM", [](uint32_t) { return FujiNote(); }))},
      {"casio1-mm", "Casio", JpegWith(ExifWithNote(true, "CASIO", CasioNote1))},
      {"casio2-mm", "Casio", JpegWith(ExifWithNote(true, "CASIO COMPUTER CO.,LTD", CasioNote2))},
      {"epson-ii", "Olympus", JpegWith(ExifWithNote(false, "EPSON", [](uint32_t at) {
         return Prefixed("EPSON\0\1\0"sv, EpsonIfd(false, at + 8));
       }))},
  };
  jpegtest::TTempDir dir;
  for (const auto& [name, group, bytes] : photos) {
    SCOPED_TRACE(name);
    const std::string source = Written(dir, std::string(name) + ".jpg", bytes);
    const std::string copy = dir.File(std::string(name) + "-copy.jpg");
    TImgInfo first;
    first.LoadFromFile(source);
    // Move the note: a new IFD0 tag shifts everything after IFD0.
    first.ExifData->GetTagByName("Artist")->SetAsString("A. Person");
    ASSERT_NO_THROW(first.SaveToFile(copy));
    TImgInfo second;
    second.LoadFromFile(copy);
    EXPECT_TRUE(second.Warnings.empty()) << second.GetWarnings();
    auto noteOffset = [](const TImgInfo& info) {
      // Casting to a reference throws std::bad_cast if the tag is of another class, so a wrong tag
      // ends the test instead of giving a meaningless offset.
      return dynamic_cast<const TReadMakerNoteTag&>(*info.ExifData->FindTagByID(0x8769927C))
          .OriginalOffset;
    };
    // If the note had not moved, equal texts would say nothing about the offsets, so the move
    // itself is checked first.
    EXPECT_NE(noteOffset(first), noteOffset(second));
    // Our own reading is compared here and exiftool's below, so a mistake made alike in our
    // reading and writing would still be seen by the tool.
    EXPECT_EQ(NoteTagTexts(first), NoteTagTexts(second));
    const std::vector<exiftest::TToolTag> before = exiftest::ExiftoolGroupTags(source, group, false);
    const std::vector<exiftest::TToolTag> after = exiftest::ExiftoolGroupTags(copy, group, false);
    // Must be fatal, because the loop uses one index for both lists.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i].Name, after[i].Name);
      EXPECT_EQ(exiftest::ToolText(before[i].Value), exiftest::ToolText(after[i].Value))
          << before[i].Name;
    }
  }
}
