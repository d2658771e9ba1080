// The Casio and Epson maker-note readers: notes built from bytes compared
// with exiftool, Casio's two versions and their tables, the Epson header,
// damaged notes, and copies of built notes of all four makes.
#include <gtest/gtest.h>

#include "MakerNotesCanonCasioEpsonFujiSupport.h"

using namespace mncacef;
using jpegtest::Bytes;

using namespace std::string_view_literals;

// CasioNote1 is handed over as a callback and is not told the photo's byte order, so both rounds
// embed a note in the same order. A reader that took the order from the TIFF header would misread
// it in the little-endian round.
TEST(CasioMakerNote, FirstVersionIsBigEndianAndAgreesWithExiftool) {
  jpegtest::TTempDir dir;
  for (bool bigEndianPhoto : {false, true}) {
    SCOPED_TRACE(bigEndianPhoto ? "big-endian photo" : "little-endian photo");
    const std::string file =
        Written(dir, "v1.jpg", JpegWithApp1(ExifWithNote(bigEndianPhoto, "CASIO", CasioNote1)));
    TImgInfo info;
    ASSERT_NO_THROW(info.LoadFromFile(file));
    EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
    // exiftool shows the object distance in metres; FlashIntensity stands twice.
    EXPECT_EQ(CompareByNumber(info, file, "Casio", {0x0006}), 12);
    // The texts are our own decoding of the tags. $0006 is left to this list because exiftool's
    // metres cannot be matched with our millimetres.
    const std::pair<uint16_t, const char*> texts[] = {
        {0x0001, "Night scene"}, {0x0002, "Fine"},    {0x0003, "Macro"},
        {0x0004, "Red-eye reduction"}, {0x0005, "Normal"}, {0x0006, "1500 mm"},
        {0x0007, "Tungsten"},    {0x000A, "2x digital zoom"}, {0x000B, "Hard"},
        {0x000C, "Low"},         {0x0017, "Sepia"},   {0x0019, "Weak"}};
    for (const auto& [number, text] : texts) {
      SCOPED_TRACE(number);
      // ASSERT leaves the test body when the tag is absent, so the next line never dereferences a
      // null pointer.
      ASSERT_NE(NoteTag(info, number), nullptr);
      EXPECT_EQ(NoteTag(info, number)->GetAsString(), text);
    }
    // $000A stands twice in the table: the 32-bit row names it.
    const TTagDef* zoom = nullptr;
    TTagDefList defs;
    BuildCasioTagDefs1(defs);
    // Two rows share this ID, so the lookup has to settle on one of them. The name and type below
    // pin which one, since the type decides how the value is read.
    zoom = defs.FindByID(kNote | 0x000A);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->Name, "DigitalZoom");
    EXPECT_EQ(zoom->TagType, ttUInt32);
    // $20000 is the bytes 00 02 00 00 read as one big-endian 32-bit number, shown as "2x digital
    // zoom". Read in little-endian order they would give $200, that is 512.
    EXPECT_EQ(NoteTag(info, 0x000A)->GetAsInteger(), 0x20000);
  }
}

// The note is the one from the first test and the make alone differs. A make that merely begins
// with CASIO must not select the first table, so $0001 and $0002, "Night scene" and "Fine" there,
// are absent here.
TEST(CasioMakerNote, FirstVersionNeedsTheMakeCasioItself) {
  TImgInfo info;
  LoadPhotoBytes(info, JpegWithApp1(ExifWithNote(false, "CASIO COMPUTER CO.,LTD", CasioNote1)));
  // Shows that the photo's Exif data was read, so the null tags below mean an unread note and not
  // a failed load.
  ASSERT_TRUE(info.ExifData);
  EXPECT_EQ(NoteTag(info, 0x0001), nullptr);
  EXPECT_EQ(NoteTag(info, 0x0002), nullptr);
}

// The form of the note decides here. Even with the make CASIO, which leads to the first table for
// a CasioNote1 note, this one must give the second table's names.
TEST(CasioMakerNote, QvcNoteIsReadWithTheSecondTableWhateverTheMakeSays) {
  jpegtest::TTempDir dir;
  for (const char* make : {"CASIO COMPUTER CO.,LTD", "CASIO"}) {
    for (bool bigEndianPhoto : {false, true}) {
      SCOPED_TRACE(std::string(make) + (bigEndianPhoto ? ", big-endian photo" : ""));
      const std::string file =
          Written(dir, "v2.jpg", JpegWithApp1(ExifWithNote(bigEndianPhoto, make, CasioNote2)));
      TImgInfo info;
      ASSERT_NO_THROW(info.LoadFromFile(file));
      EXPECT_TRUE(info.Warnings.empty()) << info.GetWarnings();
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
      // A mix-up of the tables would show at once: $0002 is "Fine" in the first version and
      // "640,480" here, $0019 is "Weak" there and "Daylight" here.
      for (const auto& [number, name, text] : cases) {
        SCOPED_TRACE(name);
        const TTag* tag = NoteTag(info, number);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->Name, name);
        EXPECT_EQ(tag->GetAsString(), text);
      }
      // 6.3 has no exact binary form, so the value is compared within a small tolerance.
      EXPECT_NEAR(NoteTag(info, 0x001D)->GetAsFloat(), 6.3, 1e-9);
    }
  }
}

// ---------------------------------------------------------------------------
// Epson

TEST(EpsonMakerNote, HeaderNoteHasItsIfdAtEightAndOffsetsFromTheTiffHeader) {
  jpegtest::TTempDir dir;
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const std::string file =
        Written(dir, "epson.jpg", JpegWithApp1(ExifWithNote(bigEndian, "SEIKO EPSON CORP.", [=](uint32_t at) {
                  // The sv suffix keeps the zero bytes inside the literal, giving all 8 header
                  // bytes where a plain C string would end after "EPSON". The directory therefore
                  // starts at + 8: for a note at 100 its value offsets are worked out from 108.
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
    // With -s three times exiftool prints the bare value, and -u makes it report tags its table
    // does not know. The command's output keeps its line break, which the tag's own text lacks.
    EXPECT_EQ(comment, "Holiday photo\n");
    EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x020A)), "Holiday photo");
    EXPECT_EQ(NoteTag(info, 0x020B)->GetAsInteger(), 2048);
    EXPECT_EQ(NoteTag(info, 0x020C)->GetAsInteger(), 1536);
  }
}

TEST(EpsonMakerNote, NoteWithoutHeaderIsAnIfdAtItsFirstByte) {
  TImgInfo info;
  // With no header in front, the directory gets at itself and not at + 8.
  LoadPhotoBytes(info, JpegWithApp1(ExifWithNote(false, "EPSON", [](uint32_t at) { return EpsonIfd(false, at); })));
  ASSERT_NE(NoteTag(info, 0x020A), nullptr);
  // At 13 characters the comment cannot fit an entry's 4-byte value field, so reading it proves
  // that the offset base is right as well as the directory's place.
  EXPECT_EQ(exiftest::RawText(*NoteTag(info, 0x020A)), "Holiday photo");
  EXPECT_EQ(NoteTag(info, 0x020B)->GetAsInteger(), 2048);
}

TEST(DamagedMakerNotes, CasioAndEpsonLoadWithWarningsOnly) {
  MutateNote(JpegWithApp1(ExifWithNote(false, "CASIO", CasioNote1)), 0, true);
  MutateNote(JpegWithApp1(ExifWithNote(false, "CASIO COMPUTER CO.,LTD", CasioNote2)), 6, true);
  // The 8 passed at the end is the length of the EPSON header, and so the directory's place in the
  // note.
  MutateNote(JpegWithApp1(ExifWithNote(true, "EPSON", [](uint32_t at) {
               return Prefixed("EPSON\0\1\0"sv, EpsonIfd(true, at + 8));
             })),
             8);
}

// ---------------------------------------------------------------------------
// Copies keep the notes readable

TEST(MakerNoteCopies, BuiltNotesReadTheSameFromACopy) {
  // Each row holds the file name stem, exiftool's group for the note and the photo's bytes.
  // Epson's group is Olympus, as exiftool reads these notes with that table.
  const std::tuple<const char*, const char*, Bytes> photos[] = {
      {"canon-mm", "Canon", CanonPhoto(true)},
      {"fuji-mm", "FujiFilm",
       JpegWithApp1(ExifWithNote(true, "FUJIFILM", [](uint32_t) { return FujiNote(); }))},
      {"casio1-mm", "Casio", JpegWithApp1(ExifWithNote(true, "CASIO", CasioNote1))},
      {"casio2-mm", "Casio", JpegWithApp1(ExifWithNote(true, "CASIO COMPUTER CO.,LTD", CasioNote2))},
      // Casio notes are big-endian inside a little-endian photo too.
      {"casio1-ii", "Casio", JpegWithApp1(ExifWithNote(false, "CASIO", CasioNote1))},
      {"casio2-ii", "Casio", JpegWithApp1(ExifWithNote(false, "CASIO COMPUTER CO.,LTD", CasioNote2))},
      {"epson-ii", "Olympus", JpegWithApp1(ExifWithNote(false, "EPSON", [](uint32_t at) {
         return Prefixed("EPSON\0\1\0"sv, EpsonIfd(false, at + 8));
       }))},
  };
  jpegtest::TTempDir dir;
  for (const auto& [name, group, bytes] : photos) {
    SCOPED_TRACE(name);
    const std::string source = Written(dir, std::string(name) + ".jpg", bytes);
    // The copy gets a file of its own because exiftool reads the source again further down.
    const std::string copy = dir.File(std::string(name) + "-copy.jpg");
    TImgInfo first;
    first.LoadFromFile(source);
    // Move the note: a new IFD0 tag shifts everything after IFD0.
    first.ExifData->GetTagByName("Artist")->SetAsString("A. Person");
    ASSERT_NO_THROW(first.SaveToFile(copy));
    TImgInfo second;
    second.LoadFromFile(copy);
    EXPECT_TRUE(second.Warnings.empty()) << second.GetWarnings();
    // The ID joins the Exif IFD's pointer tag $8769 with the maker note's tag $927C. The cast to a
    // reference throws if the tag has another class, so a wrong type cannot pass unnoticed.
    auto noteOffset = [](const TImgInfo& info) {
      return dynamic_cast<const TReadMakerNoteTag&>(*info.ExifData->FindTagByID(0x8769927C))
          .OriginalOffset;
    };
    // Epson's value offsets count from the TIFF header, not from the note. If the note landed 20
    // bytes further on, they would all point 20 bytes short of their values.
    EXPECT_EQ(noteOffset(first), noteOffset(second));  // the note keeps its place
    EXPECT_EQ(NoteTagTexts(first), NoteTagTexts(second));
    // exiftool's reading is a second opinion: our reader could misread the source and the copy
    // alike. The false asks for printed texts, not raw numbers.
    const std::vector<exiftest::TToolTag> before = exiftest::ExiftoolGroupTags(source, group, false);
    const std::vector<exiftest::TToolTag> after = exiftest::ExiftoolGroupTags(copy, group, false);
    // The loop indexes both lists by the first one's size, so unequal sizes must end the test
    // here. Comparing by position also checks that the tags keep their order.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i].Name, after[i].Name);
      EXPECT_EQ(exiftest::ToolText(before[i].Value), exiftest::ToolText(after[i].Value))
          << before[i].Name;
    }
  }
}

