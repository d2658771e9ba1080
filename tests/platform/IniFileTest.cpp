/*
 * Checks the reader and writer of the settings file, on text in memory and on files in a temporary
 * folder. In memory a test hands text to SetText, reads or writes by section and key, and often
 * compares the whole Text, which shows that other lines keep their bytes. On disk the object gets
 * its path when it is made: Load reads the file, writes change the object, and Save brings them to
 * the disk. Reads take a default and return it where no usable value is found, so an object whose
 * Load failed can still be read.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TempFolder.h"

TEST(IniFile, MissingFileReadsEmptyAndDefaultsApply) {
  TTempFolder tmp;
  TIniFile ini(tmp.File("kordalix.ini"));
  // A missing file loads as an empty one, so a false from Load means a file that is there but
  // cannot be used.
  ASSERT_TRUE(ini.Load());
  EXPECT_TRUE(ini.Sections().empty());
  EXPECT_EQ(ini.ReadString("Misc", "TargetFolder", "*invalid folder*"), "*invalid folder*");
  EXPECT_TRUE(ini.ReadBool("Misc", "optmiTutorial1Show", true));
  EXPECT_EQ(ini.ReadInteger("Misc", "Volume", 10), 10);
  // Loading alone never creates the file.
  EXPECT_FALSE(std::filesystem::exists(tmp.File("kordalix.ini")));
}

// The first character after the blanks decides, and an empty value counts as absent: "10" is true,
// "01" and "true" are false, and "" gives the default.
TEST(IniFile, FlagsReadTrueOnlyWhenTheyBeginWithOne) {
  struct Case { const char* text; bool def; bool expected; };
  // Except for the two empty values, each default is the opposite of the expected result, so a
  // reader that just returned its default would fail.
  const Case cases[] = {
      {"1", false, true},   {"10", false, true},  {"1abc", false, true}, {"0", true, false},
      {"true", true, false}, {"TRUE", true, false}, {" 1", false, true},  // blanks around values are not part of them
      {"", true, true},     {"", false, false},   {"01", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("value '") + c.text + "' default " + (c.def ? "1" : "0"));
    TIniFile ini;
    ini.SetText(std::string("[Misc]\r\nflag=") + c.text + "\r\n");
    EXPECT_EQ(ini.ReadBool("Misc", "flag", c.def), c.expected);
  }
  TIniFile ini;
  EXPECT_TRUE(ini.ReadBool("Misc", "absent", true));
  EXPECT_FALSE(ini.ReadBool("Misc", "absent", false));
}

// Unlike a flag, an integer needs the whole value to be a number of 32 bits: "12abc" gives the
// default and not 12, and 2147483648 is one too many.
TEST(IniFile, IntegersDecimalOrHexElseDefault) {
  struct Case { const char* text; int32_t expected; };
  // The lowest value is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
  const Case cases[] = {
      {"10", 10},           {"-7", -7},         {"+3", 3},   {"$1F", 31},  {"0x10", 16},
      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
      {"2147483648", -99},  {"12abc", -99},     {"", -99},   {"abc", -99}, {"--1", -99},
      {"1.5", -99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TIniFile ini;
    ini.SetText(std::string("[Misc]\nVolume=") + c.text + "\n");
    EXPECT_EQ(ini.ReadInteger("Misc", "Volume", -99), c.expected);
  }
}

TEST(IniFile, ValuesAreRawText) {
  TIniFile ini;
  // The split is at the first "=", and blanks around key and value are dropped: " = a=b" gives
  // "a=b". Quotes, backslashes and a later semicolon belong to the value.
  ini.SetText("[Misc]\r\nTargetFolder=\"C:\\My Videos\\\"\r\nx = a=b ; not a comment\r\n");
  EXPECT_EQ(ini.ReadString("Misc", "TargetFolder", ""), "\"C:\\My Videos\\\"");
  EXPECT_EQ(ini.ReadString("Misc", "x", ""), "a=b ; not a comment");
  // The value ends in a backslash and the letter n, two characters and no line break, so it may be
  // written and comes back without any unescaping.
  ASSERT_TRUE(ini.WriteString("Misc", "TargetFolder", "/home/u/\"quoted\"\\n"));
  EXPECT_EQ(ini.ReadString("Misc", "TargetFolder", ""), "/home/u/\"quoted\"\\n");
  EXPECT_NE(ini.Text().find("TargetFolder=/home/u/\"quoted\"\\n\r\n"), std::string::npos);
}

TEST(IniFile, NamesMatchWithoutCase) {
  TIniFile ini;
  ini.SetText("[MISC]\nOptCbX=1\n");
  EXPECT_TRUE(ini.SectionExists("Misc"));
  EXPECT_TRUE(ini.ReadBool("misc", "optcbx", false));
  // This must find OptCbX under [MISC]; a comparison by exact case would add a second section with
  // a second key.
  ASSERT_TRUE(ini.WriteBool("Misc", "optcbX", false));
  EXPECT_EQ(ini.Text(), "[MISC]\nOptCbX=0\n");  // replaced in place, spelling of the file kept
}

TEST(IniFile, WritingKeepsOrderUnknownKeysAndComments) {
  const std::string original =
      "; written by hand\r\n"
      "[Tabs]\r\n"
      "SelectedTab=3\r\n"
      "\r\n"
      "[Misc]\r\n"
      "Unknown1=keep me\r\n"
      "optDisclaimerAgreed=0\r\n"
      "# a comment\r\n"
      "Volume=20\r\n"
      "\r\n"
      "[Mine]\r\n"
      "x=y\r\n";
  TIniFile ini;
  ini.SetText(original);
  EXPECT_EQ(ini.Text(), original);  // unchanged when nothing is written
  ASSERT_TRUE(ini.WriteInteger("Tabs", "SelectedTab", 0));
  ASSERT_TRUE(ini.WriteBool("Misc", "optDisclaimerAgreed", true));
  ASSERT_TRUE(ini.WriteInteger("Misc", "Volume", 10));
  ASSERT_TRUE(ini.WriteBool("Misc", "optmiDontLookForVLC", false));  // new key: end of its section
  ASSERT_TRUE(ini.WriteBool("Special", "optcbRemoveSourceFiles", true));  // new section: end of file
  // The new key goes ahead of the empty line that closes [Misc], so that line still parts it from
  // [Mine]. The new section gets an empty line of its own before it.
  EXPECT_EQ(ini.Text(),
            "; written by hand\r\n"
            "[Tabs]\r\n"
            "SelectedTab=0\r\n"
            "\r\n"
            "[Misc]\r\n"
            "Unknown1=keep me\r\n"
            "optDisclaimerAgreed=1\r\n"
            "# a comment\r\n"
            "Volume=10\r\n"
            "optmiDontLookForVLC=0\r\n"
            "\r\n"
            "[Mine]\r\n"
            "x=y\r\n"
            "\r\n"
            "[Special]\r\n"
            "optcbRemoveSourceFiles=1\r\n");
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Tabs", "Misc", "Mine", "Special"}));
  // The comment line inside [Misc] is kept in the text but is not listed as a key.
  EXPECT_EQ(ini.Keys("Misc"),
            (std::vector<std::string>{"Unknown1", "optDisclaimerAgreed", "Volume", "optmiDontLookForVLC"}));
}

TEST(IniFile, NewFileIsWrittenInWriteOrderWithCrLf) {
  TTempFolder tmp;
  TIniFile ini(tmp.File("kordalix.ini"));
  ASSERT_TRUE(ini.Load());
  ini.WriteInteger("Tabs", "SelectedTab", 3);
  ini.WriteBool("PreviewPrefs", "DateTab", false);
  ini.WriteBool("Misc", "FUseCustomSelectDirectoryDialog", true);
  ini.WriteString("Misc", "TargetFolder", "*invalid folder*");
  std::string error;
  ASSERT_TRUE(ini.Save(&error)) << error;
  // Sections stand in the order of their first write, parted by one empty line, with none after
  // the last.
  EXPECT_EQ(TTempFolder::Read(tmp.File("kordalix.ini")),
            "[Tabs]\r\nSelectedTab=3\r\n\r\n[PreviewPrefs]\r\nDateTab=0\r\n\r\n"
            "[Misc]\r\nFUseCustomSelectDirectoryDialog=1\r\nTargetFolder=*invalid folder*\r\n");
  // No temporary file stays behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp.Path())) { (void)e; ++files; }
  EXPECT_EQ(files, 1);

  // A second object knows nothing but the file, so these reads prove what reached the disk.
  TIniFile again(tmp.File("kordalix.ini"));
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.ReadInteger("Tabs", "SelectedTab", 0), 3);
  EXPECT_EQ(again.ReadString("Misc", "TargetFolder", ""), "*invalid folder*");
}

TEST(IniFile, LoadSaveKeepsBytesOfAFileWithLfAndNoFinalLineEnd) {
  TTempFolder tmp;
  // The text starts with a UTF-8 byte order mark, uses bare LF and has no line end after z=1; all
  // three must survive a save without changes.
  const std::string bytes = "\xEF\xBB\xBF[A]\nk=v\n\n[B]\nz=1";
  TTempFolder::Write(tmp.File("x.ini"), bytes);
  TIniFile ini(tmp.File("x.ini"));
  ASSERT_TRUE(ini.Load());
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(TTempFolder::Read(tmp.File("x.ini")), bytes);
  ini.WriteString("B", "n", "2");
  // The last line has to be closed before the new key is added, or "z=1n=2" would run together.
  // The added line ends follow the file's LF, not the CRLF of new files.
  EXPECT_EQ(ini.Text(), "\xEF\xBB\xBF[A]\nk=v\n\n[B]\nz=1\nn=2\n");
}

// Each refused text would read back as something else: a line break starts another line, "=" in a
// key moves the split, and "]" ends a section name early. A refused write must leave the text as
// it was.
TEST(IniFile, RefusesWhatCannotStandOnOneLine) {
  TIniFile ini;
  ini.SetText("[Misc]\r\nTargetFolder=old\r\n");
  EXPECT_FALSE(ini.WriteString("Misc", "TargetFolder", "a\nb"));
  EXPECT_FALSE(ini.WriteString("Misc", "a=b", "x"));
  EXPECT_FALSE(ini.WriteString("Misc", "", "x"));
  EXPECT_FALSE(ini.WriteString("Mi]sc", "k", "x"));
  EXPECT_FALSE(ini.WriteString("Misc", "k\r", "x"));
  EXPECT_EQ(ini.Text(), "[Misc]\r\nTargetFolder=old\r\n");
}

TEST(IniFile, FailedSaveIsReportedAndKeepsTheOldFile) {
  TTempFolder tmp;
  // A folder that cannot be written to.
  std::string ro = tmp.File("ro");
  std::filesystem::create_directory(ro);
  TTempFolder::Write(ro + "/kordalix.ini", "[Misc]\r\nVolume=3\r\n");
  // The folder is closed to new files while the old file may still be writable, so a Save that
  // wrote straight into the old file would not fail here.
  chmod(ro.c_str(), 0555);
  TIniFile ini(ro + "/kordalix.ini");
  ASSERT_TRUE(ini.Load());
  ini.WriteInteger("Misc", "Volume", 4);
  std::string error;
  // The result is just kept for now, so the folder's mode is back before the checks run.
  bool saved = ini.Save(&error);
  chmod(ro.c_str(), 0755);
  if (geteuid() != 0) {  // root may write anyway
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(TTempFolder::Read(ro + "/kordalix.ini"), "[Misc]\r\nVolume=3\r\n");
  }
  // A missing folder fails for everyone.
  TIniFile nowhere(tmp.File("no/such/folder/kordalix.ini"));
  // Save does not create the folders that are missing on its path.
  EXPECT_FALSE(nowhere.Save(&error));
}

TEST(IniFile, UnreadableFileFailsToLoad) {
  TTempFolder tmp;
  // A folder under the file's name tells this case from a missing file, which loads as empty. Save
  // must fail as well, since a file cannot take a folder's place.
  std::filesystem::create_directory(tmp.File("dir.ini"));  // exists but is no file
  TIniFile ini(tmp.File("dir.ini"));
  EXPECT_FALSE(ini.Load());
  TIniFile target(tmp.File("dir.ini"));
  EXPECT_FALSE(target.Save());
}

TEST(IniFile, KeysBeforeAnySectionAndDuplicates) {
  TIniFile ini;
  ini.SetText("top=1\n[S]\nk=first\nk=second\n");
  // Keys ahead of the first header are read under the empty section name, though SectionExists
  // does not report such a section.
  EXPECT_EQ(ini.ReadString("", "top", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "first");
  EXPECT_FALSE(ini.SectionExists(""));
  // Reading takes the first of two equal keys, so deleting must remove both, or "second" would
  // come to light afterwards.
  EXPECT_TRUE(ini.DeleteKey("S", "k"));
  EXPECT_FALSE(ini.ValueExists("S", "k"));
  EXPECT_EQ(ini.Text(), "top=1\n[S]\n");
}

TEST(IniFile, AFileFarLargerThanAnySettingsFileFailsToLoad) {
  TTempFolder tmp;
  // Two megabytes of empty lines (each a line object when read) after a key.
  TTempFolder::Write(tmp.File("big.ini"), "[Misc]\r\nVolume=7\r\n" + std::string(2 << 20, '\n'));
  TIniFile ini(tmp.File("big.ini"));
  std::string error;
  EXPECT_FALSE(ini.Load(&error));
  EXPECT_NE(error.find("big.ini is larger than"), std::string::npos) << error;
  // Nothing of the refused file may stay behind: the default 10 comes back and not the 7 from its
  // second line.
  EXPECT_EQ(ini.ReadInteger("Misc", "Volume", 10), 10);
  EXPECT_TRUE(ini.Text().empty());
  // One of the largest size read still reads.
  TTempFolder::Write(tmp.File("large.ini"), "[Misc]\r\nVolume=7\r\n" + std::string((1 << 20) - 18, '\n'));
  // The two text lines take 8 + 10 = 18 bytes, so with the line ends the file has exactly 1048576
  // bytes.
  TIniFile large(tmp.File("large.ini"));
  EXPECT_TRUE(large.Load(&error)) << error;
  EXPECT_EQ(large.ReadInteger("Misc", "Volume", 10), 7);
}
