// Nikon maker notes: the sample photos against exiftool, notes with an
// embedded TIFF header built from bytes (checked with exiftool too), the
// header forms and the table choice, the array value tags, damaged notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MakerNotesMinoltaNikonSupport.h"

using namespace mnfix;

// Feeds Nikon notes to TImgInfo, from sample photos and from photos built in memory, and checks
// tags, texts and warnings. A built note begins as a list of entries; NikonTiffNote adds the
// header with the embedded TIFF header, and PhotoApp1 places the result in an EXIF block. Tags
// have the ID $927C0000 plus the entry number. Some entries are arrays whose values become tags of
// their own under the array's ID, so ValueTag looks for ID and name together. TableChoice instead
// asks ChosenTable for a table number.
TEST(MakerNotesNikonTest, D300NoteAgreesWithExiftool) {
  ExpectNoteAgreesWithExiftool(kSamples + "32-lens_data.jpeg", "Nikon",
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

// Both Coolpix samples start from one list of expected tags, and a copy for each photo gets its
// further tags. The three AF values come out of the single entry $0088.
TEST(MakerNotesNikonTest, CoolpixNotesOfMakeNikonAgreeWithExiftool) {
  const std::vector<TNoteTag> common = {
      Dir("ISO", 0x0002, false),   Dir("ColorMode", 0x0003),          Dir("Quality", 0x0004),
      Dir("WhiteBalance", 0x0005), Dir("FocusMode", 0x0007),          Dir("FlashSetting", 0x0008),
      Dir("ISOSelection", 0x000F), Dir("ImageAdjustment", 0x0080),    Dir("AuxiliaryLens", 0x0082),
      Dir("DigitalZoom", 0x0086),  Dir("SceneMode", 0x008F),          Dir("NoiseReduction", 0x0095),
      Dir("SceneAssist", 0x009C),  Dir("ImageStabilization", 0x00AC), Val("AFAreaMode", 0x0088),
      Val("AFPoint", 0x0088),      Val("AFPointsInFocus", 0x0088)};
  std::vector<TNoteTag> p6000 = common;
  p6000.insert(p6000.end(), {Dir("MakerNoteVersion", 0x0001, false), Dir("Sharpness", 0x0006),
                             Dir("ActiveD-Lighting", 0x0022), Dir("ToneComp", 0x0081),
                             Dir("Saturation", 0x00AA), Dir("NikonCaptureVersion", 0x0E09)});
  // NEFBitDepth's 8 bytes start 4 bytes before the note's end.
  ExpectNoteAgreesWithExiftool(kSamples + "DSCN0010.jpg", "Nikon", p6000, 0x927C0000, {0x0E22});
  std::vector<TNoteTag> p1 = common;
  p1.insert(p1.end(), {Dir("Sharpness", 0x0006), Dir("AFResponse", 0x00AD)});
  ExpectNoteAgreesWithExiftool(kSamples + "Nikon_COOLPIX_P1.jpg", "Nikon", p1, 0x927C0000);
}

// Runs four rounds, two note byte orders by two makes. The photo takes the opposite order of its
// note, so a reader that used the photo's order inside the note would fail. The fixed values after
// the comparison pin our own texts, types and array positions.
TEST(MakerNotesNikonTest, NoteWithEmbeddedTiffHeaderAgreesWithExiftool) {
  jpegtest::TTempDir dir;
  // Photo and note in either byte order; the note's order counts. Both makes.
  for (const bool noteBigEndian : {false, true}) {
    for (const char* make : {"NIKON CORPORATION", "NIKON"}) {
      SCOPED_TRACE(std::string(make) + (noteBigEndian ? " MM" : " II"));
      const std::string file =
          Written(dir, "n.jpg",
                    JpegWithApp1(PhotoApp1(
                        make, "NIKON D90", !noteBigEndian,
                        Fixed(NikonTiffNote(NikonEntries(noteBigEndian), noteBigEndian)))));
      ExpectNoteAgreesWithExiftool(file, "Nikon",
                                   {Dir("MakerNoteVersion", 0x0001, false),
                                    Dir("Quality", 0x0004),
                                    Dir("CropHiSpeed", 0x001B),
                                    Dir("LensType", 0x0083, false),
                                    Dir("Lens", 0x0084),
                                    Dir("ShootingMode", 0x0089),
                                    Dir("ShutterCount", 0x00A7),
                                    Dir("NEFBitDepth", 0x0E22, false),
                                    Val("VRInfoVersion", 0x001F),
                                    Val("VibrationReduction", 0x001F),
                                    Val("VRMode", 0x001F),
                                    Val("TimeZone", 0x0024, false),
                                    Val("DaylightSavings", 0x0024),
                                    Val("DateDisplayFormat", 0x0024),
                                    Val("AFAreaMode", 0x0088),
                                    Val("AFPoint", 0x0088),
                                    Val("AFPointsInFocus", 0x0088),
                                    Val("FileInfoVersion", 0x00B8),
                                    Val("MemoryCardNumber", 0x00B8),
                                    Val("DirectoryNumber", 0x00B8),
                                    Val("FileNumber", 0x00B8),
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
      // Three values share the ID $927C0024, so a search by ID alone could return the wrong one.
      const TTag* zone = ValueTag(data, 0x927C0024, "TimeZone");
      ASSERT_NE(zone, nullptr);
      EXPECT_EQ(zone->TagType, ttSInt16);
      // Minutes from UTC, here five hours west. Read as unsigned, the same 16 bits would give
      // 65236, hence the signed type.
      EXPECT_EQ(zone->GetAsInteger(), -300);
      const TTag* retouch = ValueTag(data, 0x927C00BB, "RetouchInfoVersion");
      ASSERT_NE(retouch, nullptr);
      // The length 5 is given because the literal would otherwise end at its NUL; the version
      // keeps that fifth byte.
      EXPECT_EQ(retouch->RawData, Chars(std::string_view("0200\0", 5)));
      EXPECT_EQ(ValueTag(data, 0x927C00BB, "RetouchNEFProcessing")->GetAsString(), "Off");
      EXPECT_EQ(ValueTag(data, 0x927C00C3, "BarometerInfoVersion")->GetAsString(), "0100");
      const TTag* altitude = ValueTag(data, 0x927C00C3, "Altitude");
      ASSERT_NE(altitude, nullptr);
      EXPECT_EQ(altitude->TagType, ttSRational);
      EXPECT_DOUBLE_EQ(altitude->GetAsFloat(), -123.4);
      // Index is the byte position in the array: 4 bytes of version, 2 of card number and 2 of
      // directory number come before the file number, 4 + 2 + 2 = 8.
      EXPECT_EQ(dynamic_cast<const TMakerNoteIntegerTag*>(ValueTag(data, 0x927C00B8, "FileNumber"))
                    ->Index,
                8);
    }
  }
}

// An embedded TIFF header gives table 3 for either make. Otherwise the make NIKON gives 0, and
// NIKON CORPORATION, also in small letters, gives 1 or 2 depending on header form, model, EXIF
// version and file format.
TEST(MakerNotesNikonTest, TableChoice) {
  const Bytes tiff = NikonTiffNote(NikonEntries(false), false);
  const Bytes plain = NikonPlainNote(false)(100);
  const Bytes bare = NikonBareNote(false)(100);
  Bytes broken = tiff;
  // Byte 10 is where the embedded header starts. The choice still gives table 3; the damage is
  // noticed when the note is read, as BrokenEmbeddedTiffHeaderGivesWarning shows.
  broken[10] = 'X';  // "XI" in place of "II"
  struct TCase {
    const Bytes* Note;
    std::string Make, Model, ExifVersion;
    TImgFormat Format;
    int Table;
  };
  // For NIKON CORPORATION without an embedded header, an E990 with version 0210 gives 1 for the
  // plain note but 2 for the bare one, and version 0220 turns the plain one to 2 as well. With no
  // version, a TIFF from a NIKON D1 or D1X gives 2, while the D1 as JPEG and the E 5000 as TIFF
  // give 1.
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

// Covers eight combinations of byte order, form and make. TableChoice gives these forms a table
// number, but loading such a photo must still add none of their tags.
TEST(MakerNotesNikonTest, NotesWithoutEmbeddedTiffHeaderAddNothing) {
  // Read as before: only the form with an embedded TIFF header is read; the
  // others add no tag and no warning.
  for (const bool bigEndian : {false, true}) {
    for (const auto& note : {NikonPlainNote(bigEndian), NikonBareNote(bigEndian)}) {
      for (const char* make : {"NIKON CORPORATION", "NIKON"}) {
        SCOPED_TRACE(make);
        TImgInfo info;
        LoadPhotoBytes(info, JpegWithApp1(PhotoApp1(make, "E990", bigEndian, note)));
        ASSERT_TRUE(info.ExifData);
        EXPECT_EQ(MakerNoteTagCount(*info.ExifData), 0);
        EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
        // The note as a whole stays available as entry $927C of the EXIF directory $8769.
        EXPECT_NE(info.ExifData->FindTagByID(0x8769927C), nullptr);
      }
    }
  }
}

// Five notes with one defect each must give a single warning and no maker note tag, while the rest
// of the photo's EXIF data loads.
TEST(MakerNotesNikonTest, BrokenEmbeddedTiffHeaderGivesWarning) {
  const Bytes good = NikonTiffNote(NikonEntries(false), false);
  std::vector<Bytes> notes;
  // The embedded header takes up bytes 10 to 17: order, magic 42 and IFD offset 8, lowest byte
  // first. Byte 17 is the highest of the offset, so setting it to 1 makes 08 00 00 00 into 08 00
  // 00 01, which reads as $01000008.
  for (const auto& [at, value] :
       std::vector<std::pair<size_t, uint8_t>>{{10, 'X'},   // byte order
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
      LoadPhotoBytes(info, JpegWithApp1(PhotoApp1(make, "NIKON D90", false, Fixed(note))));
      ASSERT_TRUE(info.ExifData);
      EXPECT_EQ(MakerNoteTagCount(*info.ExifData), 0);
      ASSERT_EQ(info.Warnings.size(), 1u);
      EXPECT_NE(info.Warnings[0].find("embedded TIFF header"), std::string::npos);
      EXPECT_NE(info.ExifData->FindTagByID(0x0001010F), nullptr);
    }
  }
}

// The second argument of NikonEntries is the altitude's divisor. A fraction over 0 has no value,
// so that one tag is left out without a warning and the version from the same array stays.
TEST(MakerNotesNikonTest, AltitudeWithZeroDivisorIsSkipped) {
  TImgInfo info;
  LoadPhotoBytes(info,
                 JpegWithApp1(PhotoApp1("NIKON CORPORATION", "NIKON Z 6", false,
                                        Fixed(NikonTiffNote(NikonEntries(false, 0), false)))));
  ASSERT_TRUE(info.ExifData);
  EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
  EXPECT_NE(ValueTag(*info.ExifData, 0x927C00C3, "BarometerInfoVersion"), nullptr);
  EXPECT_EQ(ValueTag(*info.ExifData, 0x927C00C3, "Altitude"), nullptr);
}

// Holds 7 bytes for $001F, 8 for $00B8 and 10 for $00C3. The sv suffix keeps the zero bytes inside
// the literals, which would otherwise end at the first of them.
TEST(MakerNotesNikonTest, ShortArraysAddOnlyTheValuesTheyHold) {
  // Fewer bytes than an array needs: none of its values; values past the
  // end of a long-enough array: left out.
  TImgInfo info;
  LoadPhotoBytes(
      info, JpegWithApp1(PhotoApp1("NIKON CORPORATION", "NIKON D90", false,
                                   Fixed(NikonTiffNote({{0x001F, 7, Chars("0100\1\0\2"sv)},
                                                        {0x00B8, 7, Chars("0100\1\0\2\0"sv)},
                                                        {0x00C3, 7, Chars("0100\0\0\1\0\0\0"sv)}},
                                                       false)))));
  ASSERT_TRUE(info.ExifData);
  const TExifData& data = *info.ExifData;
  // The four version bytes are there, yet an array below its minimum length adds nothing at all.
  EXPECT_EQ(ValueTag(data, 0x927C001F, "VRInfoVersion"), nullptr);
  EXPECT_EQ(ValueTag(data, 0x927C001F, "VRMode"), nullptr);
  EXPECT_NE(ValueTag(data, 0x927C00B8, "DirectoryNumber"), nullptr);
  // The file number would begin at byte 8, just where the 8 bytes end.
  EXPECT_EQ(ValueTag(data, 0x927C00B8, "FileNumber"), nullptr);
  EXPECT_NE(ValueTag(data, 0x927C00C3, "BarometerInfoVersion"), nullptr);
  // A signed rational takes 8 bytes; after the 4 of the version at least 12 would be needed, and
  // there are 10.
  EXPECT_EQ(ValueTag(data, 0x927C00C3, "Altitude"), nullptr);
}

// Besides two samples, this damages a built photo whose byte order differs from its note's.
TEST(MakerNotesNikonTest, DamagedNotesLoadWithWarningsOnly) {
  ExpectDamagedNotesLoad(MutationSources(
      {{"D300", SamplePhoto("32-lens_data.jpeg")},
       {"P1", SamplePhoto("Nikon_COOLPIX_P1.jpg")},
       {"built", JpegWithApp1(PhotoApp1("NIKON CORPORATION", "NIKON D90", false,
                                        Fixed(NikonTiffNote(NikonEntries(true), true))))}}));
}

// An entry that leads back to data already read must end in a warning rather than endless reading,
// and the tag beside it stays.
TEST(MakerNotesNikonTest, DirectoryCyclesAreNotFollowed) {
  // A sub-directory entry that points back at the note's own directory (8
  // from the embedded header), and one at the header itself ("II" read as
  // an entry count that runs past the note).
  for (const uint32_t target : {8u, 0u}) {
    SCOPED_TRACE(target);
    // Type 13 marks an entry whose value is a directory offset, counted here from the embedded
    // header. With target 0, II becomes the count: $4949 is 18761 entries, or 225132 bytes, far
    // more than the note holds.
    std::vector<TNoteEntry> entries = {{0x0004, 2, Chars("FINE\0"sv)},
                                       {0x0011, 13, Ordered32({int32_t(target)}, false)}};
    TImgInfo info;
    LoadPhotoBytes(info, JpegWithApp1(PhotoApp1("NIKON CORPORATION", "NIKON D90", false,
                                                Fixed(NikonTiffNote(entries, false)))));
    ASSERT_TRUE(info.ExifData);
    EXPECT_EQ(exiftest::RawText(*info.ExifData->FindTagByID(0x927C0004)), "FINE");
    ASSERT_FALSE(info.Warnings.empty());
    // The wording is checked for the cycle alone; for target 0 some warning is enough.
    if (target == 8) {
      EXPECT_NE(info.Warnings[0].find("referenced twice"), std::string::npos);
    }
  }
}
