// Minolta maker notes: the sample photo against exiftool, camera settings
// from notes built from bytes (checked with exiftool too), the DiMAGE 7Hi's
// shift, entries without a definition or outside the note, damaged notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MakerNotesMinoltaNikonSupport.h"

using namespace mnfix;

// Loads JPEGs with Minolta notes through TImgInfo and checks the tags that come out. Built photos
// pass through a chain: Settings yields the element array, MinoltaNote puts it into a note,
// PhotoApp1 adds make, model and byte order, and JpegWithApp1 makes the file's bytes. Directory
// entries are then looked up as $927C0000 plus their number, camera settings as
// TMakerNoteIntegerTag by name or Index.
TEST(MakerNotesMinoltaTest, DiMAGEZ3NoteAgreesWithExiftool) {
  ExpectNoteAgreesWithExiftool(
      kSamples + "Konica_Minolta_DiMAGE_Z3.jpg", "Minolta",
      {Dir("MakerNoteVersion", 0x0000, false), Dir("CompressedImageSize", 0x0040),
       Dir("PreviewImageLength", 0x0089), Dir("SceneMode", 0x0100), Dir("ColorMode", 0x0101),
       Dir("MinoltaQuality", 0x0102), Dir("Teleconverter", 0x0105)},
      0, {0x0104});
}

// exiftool reads the same file, and the elements left after the filters are matched with our tag
// whose Index equals exiftool's ID. Both models run in both byte orders, so the plain and the
// shifted element names are compared.
TEST(MakerNotesMinoltaTest, CameraSettingsAgreeWithExiftool) {
  // exiftool converts these elements even with -n (ISO, times, apertures,
  // compensations, colour balances, dates).
  const std::set<uint32_t> converted = {8,  9,  10, 13, 18, 19, 21, 22, 23,
                                        28, 29, 30, 31, 32, 35, 41, 44};
  jpegtest::TTempDir dir;
  for (const bool bigEndian : {true, false}) {
    for (const std::string model : {"DiMAGE 7", "DiMAGE 7Hi"}) {
      SCOPED_TRACE(model + (bigEndian ? " MM" : " II"));
      const std::string file =
          Written(dir, "m.jpg",
                    JpegWithApp1(PhotoApp1("Minolta", model, bigEndian,
                                           MinoltaNote(Settings(65), bigEndian))));
      TImgInfo info;
      info.LoadFromFile(file);
      ASSERT_TRUE(info.ExifData);
      EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
      int compared = 0;
      for (const exiftest::TToolTag& t : exiftest::ExiftoolGroupTags(file, "Minolta")) {
        // Directory entries come in the same exiftool group; $0102, for instance, is ID 258 and
        // would be sought in vain among the settings.
        if (t.ID < 1 || t.ID > 64 || converted.count(t.ID)) continue;
        // exiftool keeps FlashMetering at 63 for the DiMAGE 7Hi; the
        // 7Hi's elements from 51 on stand one further here.
        if (t.Name == "FlashMetering" && model == "DiMAGE 7Hi") continue;
        SCOPED_TRACE(t.Name);
        const TMakerNoteIntegerTag* ours = nullptr;
        for (const TMakerNoteIntegerTag* tag : SettingTags(*info.ExifData))
          if (uint32_t(tag->Index) == t.ID) ours = tag;
        ASSERT_NE(ours, nullptr);
        std::vector<double> want;
        ASSERT_TRUE(exiftest::ToolNumbers(t.Value, want));
        EXPECT_EQ(double(ours->GetAsInteger()), want.at(0));
        ++compared;
      }
      // Of the IDs 1 to 64, 17 are converted, which leaves 47. The lower bound makes the test fail
      // when exiftool returns few or no elements and the loop compares next to nothing.
      EXPECT_GT(compared, 25);
      EXPECT_EQ(info.ExifData->FindTagByID(0x927C0102)->GetAsString(), "Fine");
    }
  }
}

// On the 7Hi, element 51 is the colour profile, and the names from there on move up by one: data
// imprint from 51 to 52, flash metering from 63 to 64. An array of 64 elements ends at index 63,
// so flash metering is then missing; with 65 it is there.
TEST(MakerNotesMinoltaTest, SettingsShiftOfTheDiMAGE7Hi) {
  struct TCase {
    std::string Model;
    size_t Elements;
    std::vector<std::pair<std::string, int>> Present;  // name, element index
    std::vector<std::string> Absent;
  };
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
    LoadPhotoBytes(info, JpegWithApp1(PhotoApp1("KONICA MINOLTA", c.Model, false,
                                                MinoltaNote(Settings(c.Elements), false))));
    ASSERT_TRUE(info.ExifData);
    for (const auto& [name, index] : c.Present) {
      const TMakerNoteIntegerTag* tag = SettingTag(*info.ExifData, name);
      ASSERT_NE(tag, nullptr) << name;
      EXPECT_EQ(tag->Index, index);
      EXPECT_EQ(uint32_t(tag->GetAsInteger()), Settings(c.Elements)[size_t(index)]);
      EXPECT_EQ(tag->TagType, ttUInt32);
    }
    for (const std::string& name : c.Absent) EXPECT_EQ(SettingTag(*info.ExifData, name), nullptr);
    if (c.Elements == 10) {
      // Ten elements have the indices 0 to 9, and index 0 gives no tag.
      EXPECT_EQ(SettingTags(*info.ExifData).size(), 9u);
    }
  }
}

TEST(MakerNotesMinoltaTest, EntriesWithoutDefinitionAreLeftOut) {
  TImgInfo info;
  LoadPhotoBytes(info, JpegWithApp1(PhotoApp1("Minolta", "DiMAGE A1", true, [](uint32_t at) {
                   return Directory({{0x0102, 4, {0, 0, 0, 3}}, {0x0200, 3, {0, 7}}}, true, at);
                 })));
  ASSERT_TRUE(info.ExifData);
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0102)->GetAsString(), "Standard");
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0200), nullptr);
}

TEST(MakerNotesMinoltaTest, SettingsOutsideTheNoteAreSkipped) {
  // The note's length covers its directory only; the settings follow it in
  // the EXIF block but are not part of the note.
  Bytes app1 = PhotoApp1("Minolta", "DiMAGE 7", true, MinoltaNote(Settings(65), true));
  const size_t entry = Find(app1, "\x92\x7C\x00\x07"sv);
  ASSERT_NE(entry, std::string::npos);
  // Room for the entry count, three entries of 12 bytes and the next-directory offset: 42 bytes.
  const Bytes count = Ordered32({2 + 3 * 12 + 4}, true);
  // The count follows 2 bytes of tag and 2 of type. The offset behind it stays as it is, so the
  // note keeps its place and only its length shrinks.
  std::copy(count.begin(), count.end(), app1.begin() + long(entry) + 4);
  TImgInfo info;
  LoadPhotoBytes(info, JpegWithApp1(app1));
  ASSERT_TRUE(info.ExifData);
  EXPECT_TRUE(SettingTags(*info.ExifData).empty());
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0003), nullptr);
  // This entry lies inside the 42 bytes and is read in spite of the skipped settings.
  EXPECT_EQ(info.ExifData->FindTagByID(0x927C0102)->GetAsInteger(), 2);
  ASSERT_EQ(info.Warnings.size(), 1u);
  EXPECT_NE(info.Warnings[0].find("outside the maker note"), std::string::npos);
}

// The built photo adds a 7Hi note with 65 elements, so the shifted settings are among the damaged
// data.
TEST(MakerNotesMinoltaTest, DamagedNotesLoadWithWarningsOnly) {
  ExpectDamagedNotesLoad(MutationSources(
      {{"Z3", SamplePhoto("Konica_Minolta_DiMAGE_Z3.jpg")},
       {"built",
        JpegWithApp1(PhotoApp1("Minolta", "DiMAGE 7Hi", true, MinoltaNote(Settings(65), true)))}}));
}
