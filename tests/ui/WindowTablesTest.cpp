// The five data tables: built-in defaults, files in the configuration folder,
// the location-preset backup and the export of the metadata keys.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "WindowFixture.h"
#include "ui/shell/ColumnConfigurator.h"
#include "resources/EmbeddedResources.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

const QString kCopy = QString::fromUtf8("\xC2\xA9");

// The count starts at row 0, so heading rows are included. Each comparison adds 0 or 1, and an
// empty value counts the rows whose cell is blank.
int CountRows(const TStringGrid& g, int col, const QString& value) {
  int n = 0;
  for (int r = 0; r < g.RowCount(); ++r) n += g.Cells(col, r) == value;
  return n;
}

// Blank cells are kept as empty strings, so comparing the result with a list also checks the
// number of columns.
QStringList Row(const TStringGrid& g, int row) {
  QStringList out;
  for (int c = 0; c < g.ColCount(); ++c) out << g.Cells(c, row);
  return out;
}

}  // namespace

TEST_F(WindowTest, BuiltInLocationPresets) {
  Open();
  const TStringGrid& g = *Child<TStringGrid>("sgGeotagPresetList");
  // One title row plus 28 presets, which makes row 28 the last one.
  EXPECT_EQ(g.RowCount(), 1 + 28);
  EXPECT_EQ(g.ColCount(), 2);
  EXPECT_EQ(Row(g, 0), QStringList({"Description", "XYZ"}));
  EXPECT_EQ(Row(g, 1), QStringList({"Tokyo,JP-TZ+9.0", "+35.650+139.733/"}));
  EXPECT_EQ(Row(g, 4), QStringList({"Port Moresby,PG-TZ+11.0", "-09.446+147.192/"}));  // quoted in the file
  EXPECT_EQ(Row(g, 28), QStringList({"Baker Island,-TZ-12", "+0.194-176.477/"}));
  // No file in the folder: no backup folder is made.
  EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("BACKUP"))));
}

TEST_F(WindowTest, BuiltInMetadataKeys) {
  Open();
  const TStringGrid& g = *Child<TStringGrid>("sgAvailableMetaItems");
  // Three heading rows, then 13 + 46 + 78 + 9 = 146 keys and 3 separator rows, together 149.
  EXPECT_EQ(g.RowCount(), 3 + 149);
  EXPECT_EQ(g.ColCount(), 5);
  EXPECT_EQ(Row(g, 0), QStringList({"List of metatags used in Veltrano. You can edit this.", "", "", "", ""}));
  EXPECT_EQ(Row(g, 1), QStringList({"First three lines are not read.", "", "", "", ""}));
  EXPECT_EQ(Row(g, 2), QStringList({"LIST", "TAG", "TYPE", "EXTENDED", "DEFAULT"}));
  EXPECT_EQ(Row(g, 3), QStringList({"Xtra", "WM/SubTitle", "8", "0", "**Default**  Xtra WM/SubTitle"}));
  EXPECT_EQ(CountRows(g, 0, "Xtra"), 13);
  EXPECT_EQ(CountRows(g, 0, "meta2"), 46);
  EXPECT_EQ(CountRows(g, 0, "meta1"), 78);
  EXPECT_EQ(CountRows(g, 0, "udta"), 9);
  EXPECT_EQ(CountRows(g, 0, ""), 3);  // the group separators
  // The Xtra keys fill rows 3 to 15 and row 16 is a separator, so meta2 starts at row 17.
  EXPECT_EQ(Row(g, 3 + 13 + 1), QStringList({"meta2", "com.apple.quicktime.album", "1", "1",
                                              "**Default**  com.apple.quicktime.album"}));
  // The 46 meta2 keys fill rows 17 to 62 and row 63 is a separator, so meta1 starts at row 64.
  EXPECT_EQ(Row(g, 3 + 13 + 1 + 46 + 1),
            QStringList({"meta1", kCopy + "nam", "1", "0", "**Default**  meta1\\" + kCopy + "nam  Title"}));
  EXPECT_EQ(Row(g, g.RowCount() - 1), QStringList({"udta", "@sti", "1", "1", "**Default**  udta\\@sti  ShortTitle"}));
}

TEST_F(WindowTest, BuiltInColumnTableBuildsTheMainGrid) {
  Open();
  const TStringGrid& cfg = *Child<TStringGrid>("sgMainGridConfig");
  // After three heading rows, each row describes one column of the main grid; the 31 rows here
  // reappear as the 31 columns checked below.
  EXPECT_EQ(cfg.RowCount(), 3 + 31);
  EXPECT_EQ(cfg.ColCount(), 55);
  EXPECT_EQ(cfg.Cells(6, 0), "TAB0");
  EXPECT_EQ(cfg.Cells(7, 0), "dates");
  // Each view takes five cells, four flags and a blank one, starting at column 6. The tenth view
  // therefore starts at 6 + 9 * 5 = 51, and without a blank after it the table ends at column 54.
  EXPECT_EQ(cfg.Cells(51, 0), "TABx");
  EXPECT_EQ(cfg.Cells(0, 1), "other info:");
  EXPECT_EQ(cfg.Cells(54, 2), "current");
  const TStringGrid& g = *Child<TStringGrid>("sgMain");
  ASSERT_EQ(g.ColCount(), 31);
  EXPECT_EQ(g.Cells(0, 0), "#");
  EXPECT_EQ(g.Cells(1, 0), "File Name");
  EXPECT_EQ(g.Cells(20, 0), "udta-" + kCopy + "xyz");
  EXPECT_EQ(g.Cells(30, 0), "Asp ratio");
  EXPECT_EQ(g.columnWidth(1), 220);
  Form->ShowTab(5);  // a hidden column reports no width
  EXPECT_EQ(g.columnWidth(30), 60);
  EXPECT_EQ(TMainGridConfigurator::ColumnTag(g, 0), 1);
  EXPECT_EQ(TMainGridConfigurator::ColumnTag(g, 3), 2);
}

TEST_F(WindowTest, ShiftPresetsWithoutAFileHoldOnlyTheirTitleRow) {
  Open();
  const TStringGrid& g = *Child<TStringGrid>("sgDeltaTPresetList");
  EXPECT_EQ(g.RowCount(), 1);
  EXPECT_EQ(Row(g, 0), QStringList({"Remark/name", "Delta T", "Root", "Trak", "dT", "dTZ"}));
  // Columns 4 and 5 are part of the table and are written to its file, but the user does not see
  // them.
  EXPECT_TRUE(g.isColumnHidden(4));
  EXPECT_TRUE(g.isColumnHidden(5));
  EXPECT_EQ(g.parentWidget(), Child<TPanel>("Panel10"));
}

TEST_F(WindowTest, BuiltInNikonTagsAndTheirLookup) {
  // The Nikon table is optional among the embedded resources, so its absence skips the test
  // instead of failing it.
  if (!EmbeddedResources::Find("tables/NikonNCTGTAGS.TAB")) GTEST_SKIP() << "no built-in Nikon tag table";
  Open();
  const TStringGrid& g = *Child<TStringGrid>("SGTags");
  EXPECT_EQ(g.RowCount(), 3 + 64);
  EXPECT_EQ(Row(g, 0), QStringList({"Family", "Tag", ""}));
  EXPECT_EQ(Row(g, 1), QStringList({"", kCopy + "nam", ""}));
  EXPECT_EQ(Row(g, 3), QStringList({"NCTG", "1", "Make"}));
  EXPECT_EQ(Form->NikonTagName("NCTG", "17"), "CreateDate");
  // A number that is not in the table comes back unchanged, so the caller still has a text to
  // show.
  EXPECT_EQ(Form->NikonTagName("NCTG", "99999"), "99999");
}

TEST_F(WindowTest, TablesInTheConfigurationFolderWin) {
  // The hex escape ends after A9 because n is not a hex digit. The two rows for tag 17 are there
  // to show which of them the lookup takes.
  WriteFile(QStringLiteral("NikonNCTGTAGS.TAB"),
            "Family\tTag\t\r\n\t\xA9nam\t\r\n\"Nikon NCTG tags\"\t\t\r\nNCTG\t17\tFirst\r\nNCTG\t17\tSecond\r\n");
  WriteFile(QStringLiteral("DELTATPRESETS.TAB"),
            "Remark/name\tDelta T\tRoot\tTrak\tdT\tdTZ\r\n\"Summer trip\"\t+1h\tMVHD\t3\t0.0416666\t1\r\n");
  Open();
  EXPECT_EQ(Form->NikonTagName("NCTG", "17"), "Second");  // the last matching row
  EXPECT_EQ(Form->NikonTagName("NCTG", "18"), "18");
  // An unknown family falls back to the number as well, even though 17 exists under NCTG.
  EXPECT_EQ(Form->NikonTagName("XXXX", "17"), "17");
  EXPECT_EQ(Child<TStringGrid>("SGTags")->Cells(1, 1), kCopy + "nam");
  EXPECT_EQ(Child<TStringGrid>("sgDeltaTPresetList")->RowCount(), 2);
  // The quotes around a field in the file are not part of the cell's text.
  EXPECT_EQ(Child<TStringGrid>("sgDeltaTPresetList")->Cells(0, 1), "Summer trip");
  // Well-formed files are taken over without any message.
  EXPECT_TRUE(MessageLine().isEmpty());
}

TEST_F(WindowTest, HandEditedColumnTableGetsTheCopyrightSignAndExtraColumns) {
  auto builtIn = EmbeddedResources::Find("tables/SGCOLUMNS.TAB");
  ASSERT_TRUE(builtIn);
  QByteArray bytes(builtIn->data(), static_cast<qsizetype>(builtIn->size()));
  // One more column, with its own flags: shown in view 0 only.
  QByteArray extra = "31\tExtra\t\t\t0\t0";
  // This writes a compact form, one group of four flags for each of the ten views, which the next
  // line splits into cells.
  for (int v = 0; v < 10; ++v) extra += v == 0 ? "\t1011" : "\t0000";
  // Every group gets a tab before each flag and one after the last. Where two groups meet, the two
  // tabs enclose the blank cell that separates the views.
  extra.replace("\t1011", "\t1\t0\t1\t1\t").replace("\t0000", "\t0\t0\t0\t0\t");
  // The tab after the last group would open one cell too many. Without it the row has 6 + 10 * 4 +
  // 9 = 55 cells, the width of the built-in table.
  extra.chop(1);
  bytes += extra + "\r\n";
  WriteFile(QStringLiteral("SGCOLUMNS.TAB"), bytes);
  Open();
  // The appended row gives the main grid a 32nd column, with index 31; the checks below need it to
  // exist.
  ASSERT_EQ(Child<TStringGrid>("sgMain")->ColCount(), 32);
  EXPECT_EQ(Child<TStringGrid>("sgMain")->Cells(20, 0), "udta-" + kCopy + "xyz");
  EXPECT_EQ(Child<TStringGrid>("sgMain")->Cells(31, 0), "Extra");
  EXPECT_EQ(Child<TStringGrid>("sgMain")->columnWidth(31), 0);
  EXPECT_FALSE(Child<TStringGrid>("sgMain")->isColumnHidden(31));  // zero width, still visible on the dates tab
  // The new row's flags for view 1 are all 0, so switching to that view hides the column.
  Form->ShowTab(1);
  EXPECT_TRUE(Child<TStringGrid>("sgMain")->isColumnHidden(31));
}

TEST_F(WindowTest, TableFilesThatDoNotHoldTheirTableFallBackToTheBuiltIns) {
  struct TCase {
    const char* File;
    QByteArray Bytes;
  };
  // Each entry breaks its table in one way: too few rows or columns, or, for the shift presets,
  // the word "three" where the track number belongs.
  const TCase cases[] = {
      {"SGCOLUMNS.TAB", "Column\tCaption\r\n0\t#\r\n"},                      // too few rows and columns
      {"METADATAKEYS.tab", "LIST\tTAG\r\nXtra\tWM/SubTitle\r\n"},            // too few columns
      {"DELTATPRESETS.TAB", "Remark/name\tDelta T\tRoot\tTrak\tdT\tdTZ\r\nx\t+1h\tMVHD\tthree\t0.5\t1\r\n"},
      {"GEOTAGPRESETS.TAB", "Description\r\n"},                                // one column
      {"NikonNCTGTAGS.TAB", "Family\tTag\t\r\n"},                              // one row
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    // The folder is emptied for each case, so only one bad file is present and the other four
    // tables must come from the built-ins.
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    WriteFile(QString::fromLatin1(c.File), c.Bytes);
    // Messages recorded in an earlier case would otherwise be taken for messages of this one.
    Requests.clear();
    Open();
    EXPECT_TRUE(MessageLine().contains(QString::fromLatin1(c.File))) << MessageLine().toStdString();
    // The refused file is kept before a save of its table could replace it.
    EXPECT_TRUE(MessageLine().endsWith(QStringLiteral(" It was kept as ") + QString::fromLatin1(c.File) +
                                       QStringLiteral(".refused.")))
        << MessageLine().toStdString();
    // The kept file must equal the refused one byte for byte, so that nothing the user typed is
    // lost.
    EXPECT_EQ(ReadFile(QString::fromLatin1(c.File) + QStringLiteral(".refused")), c.Bytes);
    // A refused table does not end the program; only the unreadable files of a later test do that.
    EXPECT_FALSE(Form->TerminateRequested());
    // These counts are checked in every case, so a bad file may neither leave its own table short
    // nor disturb another one.
    EXPECT_EQ(Child<TStringGrid>("sgMain")->ColCount(), 31);
    EXPECT_EQ(Child<TStringGrid>("sgAvailableMetaItems")->RowCount(), 152);
    EXPECT_EQ(Child<TStringGrid>("sgDeltaTPresetList")->RowCount(), 1);
    EXPECT_EQ(Child<TStringGrid>("sgGeotagPresetList")->RowCount(), 29);
    Close();
  }
}

TEST_F(WindowTest, ACopyKeptOfARefusedTableIsNeverReplaced) {
  // Saved from a spreadsheet as comma-separated text: one column, refused.
  const QByteArray first = "Description,XYZ\r\nHome,+52.0+005.0/\r\nCabin,+61.1+010.4/\r\n";
  const QByteArray second = "Description,XYZ\r\nTokyo,+35.650+139.733/\r\n";
  const QString kept = QStringLiteral(" It was kept as GEOTAGPRESETS.TAB");
  WriteFile(QStringLiteral("GEOTAGPRESETS.TAB"), first);
  Open();
  // The closing full stop is part of the comparison, so a name ending in ".refused.2." would not
  // pass here.
  EXPECT_TRUE(MessageLine().endsWith(kept + QStringLiteral(".refused."))) << MessageLine().toStdString();
  Close();
  // The same file at the next start: found kept, no second copy.
  Open();
  EXPECT_TRUE(MessageLine().endsWith(kept + QStringLiteral(".refused."))) << MessageLine().toStdString();
  Close();
  // Other refused bytes (the presets saved since, refused again) get a name of their own.
  WriteFile(QStringLiteral("GEOTAGPRESETS.TAB"), second);
  Open();
  EXPECT_TRUE(MessageLine().endsWith(kept + QStringLiteral(".refused.2."))) << MessageLine().toStdString();
  Close();
  // The second refusal must leave the first copy with its old bytes.
  EXPECT_EQ(ReadFile(QStringLiteral("GEOTAGPRESETS.TAB.refused")), first);
  EXPECT_EQ(ReadFile(QStringLiteral("GEOTAGPRESETS.TAB.refused.2")), second);
  // Three starts met a refused file, but only two different contents, so there are two copies.
  EXPECT_EQ(QDir(Folder()).entryList({QStringLiteral("GEOTAGPRESETS.TAB.refused*")}, QDir::Files).size(), 2);
}

TEST_F(WindowTest, UnreadableLocationPresetsOrNikonTagsEndTheProgramWithTheirMessage) {
  for (const char* file : {"GEOTAGPRESETS.TAB", "NikonNCTGTAGS.TAB"}) {
    SCOPED_TRACE(file);
    QDir(Folder()).removeRecursively();
    // mkpath also creates the missing parent folders, so this brings back the configuration folder
    // that was just removed.
    QDir().mkpath(PathOf(QString::fromLatin1(file)));  // a folder cannot be read as a table
    Requests.clear();
    Open();
    const auto messages = Messages();
    // front() on an empty list is undefined, so the test must stop here if there is no message.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), QStringLiteral("The file ") + QString::fromLatin1(file) +
                                    QStringLiteral(" is probably opened by other application. Please close it. "
                                                   "Will exit now.."));
    EXPECT_TRUE(Form->TerminateRequested());
    Close();
  }
}

TEST_F(WindowTest, LocationPresetsAreBackedUpOnceAsAByteCopy) {
  const QByteArray presets = "Description\tXYZ\r\nHome\t+52.0+005.0/\r\n";
  WriteFile(QStringLiteral("GEOTAGPRESETS.TAB"), presets);
  Open();
  Close();
  QDir backups(PathOf(QStringLiteral("BACKUP/GEOTAGS")));
  QStringList files = backups.entryList({"*_GEOTAGPRESETS.TAB"}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  // The digits change with every run, so the name is matched by its pattern: eight digits, an
  // underscore, six digits, then the table's own name.
  EXPECT_TRUE(QRegularExpression("^\\d{8}_\\d{6}_GEOTAGPRESETS\\.TAB$").match(files[0]).hasMatch()) << files[0].toStdString();
  EXPECT_EQ(ReadFile("BACKUP/GEOTAGS/" + files[0]), presets);
  // The same presets at the next start: no new backup.
  Open();
  Close();
  // The wider pattern would also find a second backup stored under a differently built name.
  EXPECT_EQ(backups.entryList({"*.TAB"}, QDir::Files).size(), 1);
}

TEST_F(WindowTest, AFailedBackupIsReportedAndStartUpGoesOn) {
  WriteFile(QStringLiteral("GEOTAGPRESETS.TAB"), "Description\tXYZ\r\nHome\t+52.0+005.0/\r\n");
  // A plain file with this name prevents a folder of the same name from being created.
  WriteFile(QStringLiteral("BACKUP"), "a file where the backup folder should be");
  Open();
  EXPECT_TRUE(MessageLine().startsWith(QStringLiteral("Sorry, I could not make backup of Geotag file in ")));
  EXPECT_FALSE(Form->TerminateRequested());
  // The presets are loaded from the folder even though their backup failed.
  EXPECT_EQ(Child<TStringGrid>("sgGeotagPresetList")->Cells(0, 1), "Home");
}

TEST_F(WindowTest, DumpWritesTheBuiltInMetadataKeysOnce) {
  Open();
  Child<QToolButton>("btnExternaliseItemlist")->click();
  const QString name = PathOf(QStringLiteral("METADATAKEYS.tab"));
  EXPECT_EQ(MessageLine(), QStringLiteral("File saved.. to ") + name);
  const QByteArray bytes = ReadFile(QStringLiteral("METADATAKEYS.tab"));
  ASSERT_FALSE(bytes.isEmpty());
  // CR LF after every line and nowhere a bare LF.
  EXPECT_EQ(bytes.count("\r\n"), 152);
  // There are as many line feeds as CR LF pairs, 3 + 149 = 152, so none stands alone.
  EXPECT_EQ(bytes.count('\n'), 152);
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  // The copyright sign as the single byte A9, never as UTF-8.
  EXPECT_TRUE(bytes.contains("meta1\t\xA9nam\t1\t0\t\"**Default**  meta1\\\xA9nam  Title\"\r\n"));
  EXPECT_FALSE(bytes.contains("\xC2\xA9"));
  EXPECT_TRUE(bytes.startsWith("\"List of metatags used in Veltrano. You can edit this.\"\t\t\t\t\r\n"));
  auto builtIn = EmbeddedResources::Find("tables/METADATAKEYS.tab");
  ASSERT_TRUE(builtIn);
  // The export is the embedded table unchanged, which covers all the rows that the checks above do
  // not look at.
  EXPECT_EQ(bytes, QByteArray(builtIn->data(), static_cast<qsizetype>(builtIn->size())));

  Child<QToolButton>("btnExternaliseItemlist")->click();
  // The second click must refuse, or it would overwrite a file the user may have edited since.
  EXPECT_EQ(MessageLine(), QStringLiteral("The external file already exists. Cannot overwrite..") + name);
  Close();
  // The file written is the one loaded at the next start.
  Open();
  EXPECT_EQ(Child<TStringGrid>("sgAvailableMetaItems")->RowCount(), 152);
  EXPECT_TRUE(MessageLine().isEmpty());
}

TEST_F(WindowTest, PresetSavesWriteTheirFiles) {
  Open();
  // Each table is saved when the user deletes one of its rows (from its context menu).
  TStringGrid* deltaT = Child<TStringGrid>("sgDeltaTPresetList");
  // The title row and two data rows; the second data row is the one to be deleted.
  deltaT->SetRowCount(3);
  const QStringList row = {"Summer trip", "+1h", "MVHD", "3", "0.0416666", "1"};
  for (int c = 0; c < 6; ++c) deltaT->SetCells(c, 1, row[c]);
  deltaT->SetCells(0, 2, QStringLiteral("Deleted"));
  // setCurrentCell counts data rows from 0, as the title row is the header. Index 1 is therefore
  // grid row 2.
  deltaT->setCurrentCell(1, 0);  // grid row 2
  Action("misgPresetListDeleteSelectedRows")->trigger();
  // Fields that contain a space are written in quotes, in the title row too.
  EXPECT_EQ(ReadFile(QStringLiteral("DELTATPRESETS.TAB")),
            "Remark/name\t\"Delta T\"\tRoot\tTrak\tdT\tdTZ\r\n\"Summer trip\"\t+1h\tMVHD\t3\t0.0416666\t1\r\n");
  TStringGrid* geotag = Child<TStringGrid>("sgGeotagPresetList");
  // With 29 rows this gives index 27, which is grid row 28.
  geotag->setCurrentCell(geotag->RowCount() - 2, 0);  // the last row
  Action("misgGeotagPresetListDeleteRow")->trigger();
  // The first 29 bytes are the title line, 17 bytes with its CR LF, and 12 bytes of the first
  // preset. They show that deleting the last row left the top of the table in place.
  EXPECT_EQ(ReadFile(QStringLiteral("GEOTAGPRESETS.TAB")).left(29), "Description\tXYZ\r\nTokyo,JP-TZ+");
  EXPECT_TRUE(Messages().empty());
}
