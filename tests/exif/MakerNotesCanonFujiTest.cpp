// The Canon and Fuji maker-note readers: sample photos and notes built from
// bytes compared with exiftool, the setting arrays' value tags, the Fuji
// header, damaged notes.
#include <gtest/gtest.h>

#include "MakerNotesCanonCasioEpsonFujiSupport.h"

using namespace mncacef;
using jpegtest::Bytes;

// ---------------------------------------------------------------------------
// Canon

namespace {

// One expected value of a settings array: Array is the number of the note tag that holds the
// array, Index the element in it. Lookups go by this pair because names repeat: "Focus mode" is
// both element 7 and element 32 of array 1, and "AFPoint" occurs in arrays 1 and 4.
struct TCanonValue {
  uint16_t Array;
  int32_t Index;
  const char* Name;      // ours
  const char* ToolName;  // exiftool's
  // A null text drops only the two text comparisons; name and number are still checked for that
  // row.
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

// Each table row is checked three ways: our name, our number against exiftool's raw one, and,
// where the row has a text, both printed forms against that same literal. Counts at the end catch
// values the table doesn't mention.
TEST(CanonMakerNote, PowerShotS40AgreesWithExiftool) {
  const std::string file = Sample("Canon_PowerShot_S40.jpg");
  TImgInfo info;
  ASSERT_NO_THROW(info.LoadFromFile(file));
  ASSERT_TRUE(info.ExifData);
  EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();

  // Two readings of the same photo are needed: the raw one supplies numbers by exiftool name, the
  // printed one supplies the wording.
  const std::map<std::string, std::string> raw = ExiftoolBinaryValues(file);
  const std::vector<exiftest::TToolTag> printed = exiftest::ExiftoolGroupTags(file, "Canon", false);
  for (const TCanonValue& v : kCanonS40Values) {
    SCOPED_TRACE(v.ToolName);
    const TTag* tag = ValueTag(info, v.Array, v.Index);
    // A fatal check, since the lines below dereference the tag. It ends the whole test at the
    // first missing value, and the trace names the row.
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Name, v.Name);
    // Must come before raw.at(), which throws on a missing key. The mask that follows turns a
    // signed reading into its unsigned 16-bit form, so -32 becomes 65504.
    ASSERT_EQ(raw.count(v.ToolName), 1u);
    // exiftool reads some elements as signed: compare the 16 bits.
    const int64_t want = std::stoll(raw.at(v.ToolName)) & 0xFFFF;
    // The self-timer element counts tenths of a second and our tag holds seconds, so a raw 25 has
    // to read as 2.5. The other rows keep the stored integer.
    if (v.Array == 1 && v.Index == 2)
      EXPECT_DOUBLE_EQ(tag->GetAsFloat(), double(want) / 10);
    else
      EXPECT_EQ(tag->GetAsInteger(), want);
    if (v.Text) {
      const exiftest::TToolTag* t = ToolTag(printed, v.ToolName);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(exiftest::ToolText(t->Value), v.Text);
      EXPECT_EQ(tag->GetAsString(), v.Text);
    }
  }

  // Read again without the printed form, because the plain IFD tags are compared by value and not
  // by wording.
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
  EXPECT_EQ(CountValueTags(info, 2), 2);
  // The table has ten rows for array 4, so the other three values are covered by this count alone.
  EXPECT_EQ(CountValueTags(info, 4), 13);
}

// The same note content is built in both byte orders. Each photo is compared with exiftool on its
// own, then the two sets of tag texts with each other, so a swap error shows up even in tags that
// aren't listed here.
TEST(CanonMakerNote, BuiltNoteAgreesWithExiftoolInBothByteOrders) {
  jpegtest::TTempDir dir;
  std::vector<std::vector<std::pair<uint32_t, std::string>>> texts;
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    // exiftool reads from a path, so the built photo has to be on disk; our reader then loads that
    // same file.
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
    // Only the first entry spells out std::tuple. It fixes the element type of the list, and the
    // plain braces after it convert to that type. The array number is therefore an int and is cast
    // for the lookup.
    for (const auto& [array, index, toolName] :
         {std::tuple{1, 3, "Quality"}, {1, 13, "Contrast"}, {1, 19, "AFPoint"},
          {1, 23, "MaxFocalLength"}, {1, 24, "MinFocalLength"}, {1, 25, "FocalUnits"},
          {2, 1, "FocalLength"}, {4, 15, "FlashExposureComp"}, {4, 26, "CameraType"}}) {
      SCOPED_TRACE(toolName);
      ASSERT_EQ(raw.count(toolName), 1u);
      const TTag* tag = ValueTag(info, uint16_t(array), index);
      ASSERT_NE(tag, nullptr);
      // The flash bias in this note is negative (-1 EV below), so exiftool's signed number matches
      // our unsigned integer only after masking to 16 bits.
      EXPECT_EQ(tag->GetAsInteger(), std::stoll(raw.at(toolName)) & 0xFFFF);
    }
    EXPECT_EQ(ValueTag(info, 1, 2)->GetAsString(), "2.5 s");
    EXPECT_EQ(ValueTag(info, 1, 3)->GetAsString(), "Superfine");
    EXPECT_EQ(ValueTag(info, 1, 13)->GetAsString(), "Low");
    EXPECT_EQ(ValueTag(info, 1, 19)->GetAsString(), "Auto AF point selection");
    EXPECT_EQ(ValueTag(info, 4, 15)->GetAsString(), "-1 EV");
    EXPECT_EQ(CountValueTags(info, 1), 26);
    // Two more than the S40 gives: the number of values depends on the array in the note, not just
    // on the definitions.
    EXPECT_EQ(CountValueTags(info, 4), 15);
    texts.push_back(NoteTagTexts(info));
  }
  // Index 0 is the little-endian photo, 1 the big-endian one. A fatal check in the loop would have
  // left the test, so both entries exist here.
  EXPECT_EQ(texts[0], texts[1]);
}

TEST(CanonMakerNote, ShortSettingArrayAddsTheValuesItHolds) {
  TImgInfo info;
  // The 6 shortens the camera settings to elements 0 to 5. Elements 1 to 5 each give a value and
  // element 0 gives none, hence the count of five; element 7, the next one defined, lies past the
  // end and must be absent.
  LoadPhotoBytes(info, CanonPhoto(false, 6));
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
    // Replaces the base class's definitions, so $0001 is the only tag this reader knows. Type 4 is
    // the TIFF LONG.
    void BuildTagDefs(TImgStream&) override {
      TagDefs.AddTag(kNote | 0x0001, "ExposureInfo1", 4, 1, "");
    }
  };
  // The reader list is shared by the whole process. This copy is put back right after loading and
  // before the checks, so that later tests get the normal Canon reader again.
  const std::vector<TReaderItem> saved = MakerNoteReaderList();
  RegisterMakerNoteReader(&MakeMakerNoteReader<TLongCanon>, "Canon", "");
  TImgInfo info;
  LoadPhotoBytes(info, CanonPhoto(false));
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
  // Quality has no text here because its value is itself a string; it is checked through RawText
  // after the loop.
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
    ExpectSameValue(tag, ToolTag(tool, c.ToolName));
    if (c.Text) {
      EXPECT_EQ(exiftest::ToolText(ToolTag(printed, c.ToolName)->Value), c.Text);
      EXPECT_EQ(tag->GetAsString(), c.Text);
    }
  }
  EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x1000)), "FINE");
  EXPECT_EQ(NoteTag(info, 0x0000)->Name, "Version");
  // The table has 17 rows, so this comparison by tag number reaches two tags beyond it.
  EXPECT_EQ(CompareByNumber(info, file, "FujiFilm"), 19);  // all but the Version bytes
}

// Only the photo's byte order varies. FujiNote isn't told about it, so a reader that applied the
// photo's order to the note would fail in the big-endian pass.
TEST(FujiMakerNote, HeaderNoteIsLittleEndianWithOffsetsFromItsStart) {
  jpegtest::TTempDir dir;
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian photo" : "little-endian photo");
    // The lambda ignores the position it is given: offsets in this note count from its own start,
    // so its bytes are the same wherever it lands.
    const std::string file = Written(
        dir, bigEndian ? "mm.jpg" : "ii.jpg",
        JpegWithApp1(ExifWithNote(bigEndian, "FUJIFILM", [](uint32_t) { return FujiNote(16); })));
    TImgInfo info;
    ASSERT_NO_THROW(info.LoadFromFile(file));
    EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
    EXPECT_EQ(CompareByNumber(info, file, "FujiFilm"), 8);
    EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x1000)), "NORMAL");
    EXPECT_EQ(NoteTag(info, 0x1002)->GetAsString(), "Daylight");
    EXPECT_EQ(NoteTag(info, 0x1010)->GetAsString(), "On");
    EXPECT_EQ(NoteTag(info, 0x1021)->GetAsString(), "Manual");
    EXPECT_EQ(NoteTag(info, 0x1400)->GetAsString(), "Wide");
  }
}

TEST(FujiMakerNote, NoteWithoutHeaderIsAnIfdAtItsFirstByte) {
  TImgInfo info;
  // Without the header, offsets don't count from the note's start, so Build needs the position.
  // The text takes 8 bytes, seven characters and a terminator, too many for an entry's four-byte
  // value field, so it is reached through an offset; the single short fits in the entry.
  LoadPhotoBytes(info, JpegWithApp1(ExifWithNote(false, "FUJIFILM", [](uint32_t at) {
         return TIfd(false).Text(0x1000, "FINE   ", 8).Shorts(0x1021, {1}).Build(at);
       })));
  ASSERT_NE(NoteTag(info, 0x1000), nullptr);
  // The three padding spaces are not part of the expected text.
  EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x1000)), "FINE");
  EXPECT_EQ(NoteTag(info, 0x1021)->GetAsInteger(), 1);
}

TEST(FujiMakerNote, IfdOffsetOutsideTheNoteIsAWarning) {
  // The two offsets fail differently. 200 is simply past the end, while 0xFFFFFFF0 wraps in 32-bit
  // arithmetic: added to a start of 0x100 it gives 0xF0, which would pass a naive bounds check.
  for (uint32_t ifdAt : {0xFFFFFFF0u, 200u}) {
    SCOPED_TRACE(ifdAt);
    TImgInfo info;
    Bytes note = FujiNote();
    // The header keeps its IFD offset in the four bytes after the eight-letter signature,
    // little-endian.
    Put32(note, 8, ifdAt, false);
    ASSERT_NO_THROW(LoadPhotoBytes(info, JpegWithApp1(ExifWithNote(false, "FUJIFILM",
                                                     [&](uint32_t) { return note; }))));
    ASSERT_TRUE(info.ExifData);
    EXPECT_EQ(NoteTag(info, 0x1000), nullptr);
    EXPECT_FALSE(info.Warnings.empty());
    // The low half, 0x010F, is the TIFF Make tag. It is stored outside the note, so a bad note
    // must not cost the photo this tag.
    EXPECT_NE(info.ExifData->FindTagByID(0x0001010F), nullptr);
  }
}

// ---------------------------------------------------------------------------
// Damaged notes: warnings only, the rest of the EXIF data kept

TEST(DamagedMakerNotes, CanonAndFujiLoadWithWarningsOnly) {
  // The second argument is 0 for Canon, whose note starts directly with its IFD, and 12 for Fuji,
  // the length of the signature (8) plus the IFD offset (4).
  MutateNote(ExifSegmentOf(Sample("Canon_PowerShot_S40.jpg")), 0);
  MutateNote(CanonPhoto(true), 0);
  MutateNote(ExifSegmentOf(Sample("Fujifilm_FinePix_E500.jpg")), 12, false);
  // A big-endian photo around a Fuji note; the false passed here is the same as for the sample
  // photo, since the note stays little-endian.
  MutateNote(JpegWithApp1(ExifWithNote(true, "FUJIFILM", [](uint32_t) { return FujiNote(); })), 12,
             false);
}

