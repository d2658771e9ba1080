// Minolta and Nikon maker notes: the sample photos against exiftool, notes
// built from bytes (camera settings, the Nikon header forms and arrays, the
// table choice) and damaged notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

namespace {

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
TNoteTag Dir(const char* tool, uint16_t tag, bool compareText = true) {
  return {tool, tag, "", compareText};
}
// A value tag of the same name as exiftool's.
TNoteTag Val(const char* name, uint16_t arrayTag, bool compareText = true) {
  return {name, arrayTag, name, compareText};
}

// Directory tags have the ID $927C0000 + tag number; value tags the array's
// tag number with `valueIdBase` in the high word.
const TTag* FindNoteTag(const TExifData& data, const TNoteTag& want, uint32_t valueIdBase) {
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
  info.LoadFromFile(kSamples + "32-lens_data.jpeg");
  const TTag* count = info.ExifData->FindTagByID(0x927C00A7);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->GetAsInteger(), 241575);
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0083)->GetAsString(), "D+G+VR");
}

TEST(MakerNotesNikonTest, CoolpixNotesOfMakeNikonAgreeWithExiftool) {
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
  ExpectNoteAgreesWithExiftool(kSamples + "Nikon_COOLPIX_P1.jpg", "Nikon", p1, 0x927C0000);
}

TEST(MakerNotesMinoltaTest, DiMAGEZ3NoteAgreesWithExiftool) {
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
