// The metadata tab on real widgets: the key lists at start (and the end of
// the program on a faulty key table), the sections of loaded videos against
// exiftool, adding, editing and deleting items, and the edits found in a copy.
#include <QComboBox>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QTextBrowser>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "MetadataFixtures.h"
#include "model/MP4Writing_Main.h"
#include "model/DecodeSupport.h"
#include "model/MediaFile.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/widgets/StringGridAdapter.h"

TEST_F(MetadataTabTest, KeyListsAreBuiltAtStartAndWithTheExtendedList) {
  Start();
  EXPECT_FALSE(Form->TerminateRequested());
  QComboBox* combos[] = {Child<QComboBox>("cboxMeta2Items"), Child<QComboBox>("cboxMeta1Items"),
                         Child<QComboBox>("cboxUdtaItems"), Child<QComboBox>("cboxXtraItems")};
  int plain[4];
  for (int l = 0; l < 4; ++l) {
    plain[l] = combos[l]->count();
    EXPECT_GT(plain[l], 0);
    EXPECT_EQ(combos[l]->placeholderText(), QString::number(plain[l]) + QStringLiteral(" items."));
  }
  EXPECT_GE(EntryOf(Child<QComboBox>("cboxUdtaItems"), QString::fromUtf8("\xC2\xA9nam")), 0);
  EXPECT_LT(EntryOf(Child<QComboBox>("cboxUdtaItems"), QStringLiteral("@PST")), 0);
  for (QComboBox* c : {Child<QComboBox>("cboxMeta2Items1"), Child<QComboBox>("cboxMeta1Items1"),
                       Child<QComboBox>("cboxUdtaItems1"), Child<QComboBox>("cboxXtraItems1")})
    EXPECT_EQ(c->count(), 0);
  Child<QCheckBox>("optcbUseExtendedTagList")->click();
  EXPECT_EQ(combos[0]->count() + combos[1]->count() + combos[2]->count() + combos[3]->count(), 146);
  for (int l = 0; l < 4; ++l) {
    EXPECT_GE(combos[l]->count(), plain[l]);
    EXPECT_EQ(combos[l]->placeholderText(), QString::number(combos[l]->count()) + QStringLiteral(" items."));
  }
  EXPECT_GE(EntryOf(Child<QComboBox>("cboxUdtaItems"), QStringLiteral("@PST")), 0);
}

TEST_F(MetadataTabTest, AFaultyKeyTableEndsTheProgramWithTheInstructionFile) {
  struct TCase {
    const char* Row;
    const char* Fault;  // the faulty row is the file's fifth line
    bool EditorOpens;
  };
  const TCase cases[] = {
      {"meta2\tcom.apple.quicktime.title\t2\t0\tx",
       "The Type \"2\" at line 5 in file METADATAKEYS.TAB does not match 1 or 8. Please correct", true},
      {"udta\t\xA9nm\t1\t0\tx",  // three bytes: no box name
       "The Tag \"\xC2\xA9nm\" at line 5 in file METADATAKEYS.TAB is not four bytes long in the Windows code page "
       "(a box name). Please correct", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row);
    QTextBrowser editor;  // stands in for the desktop's text editor
    // An editor that cannot take the file: a handler without that slot.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &editor, c.EditorOpens ? "setSource" : "noSuchSlot");
    Requests.clear();
    WriteFile(QStringLiteral("METADATAKEYS.tab"),
              QByteArray("\"Keys\"\t\t\t\t\r\n\"Second line\"\t\t\t\t\r\nLIST\tTAG\tTYPE\tEXTENDED\tDEFAULT\r\n"
                         "meta2\tcom.apple.quicktime.author\t1\t0\t\r\n") +
                  QByteArray(c.Row) + "\r\nmeta2\tk\t9\t0\t\r\n");
    Start();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(Form->TerminateRequested());
    const auto infos = Messages(Dialogs::TKind::Info);
    ASSERT_EQ(infos.size(), 1u);
    const QString story = PathOf(QStringLiteral("errorstory.txt"));
    EXPECT_EQ(infos[0], QString::fromUtf8(c.Fault) + QStringLiteral("\n\r\n\rVeltrano will close now. The instructions are in ") +
                            story +
                            (c.EditorOpens ? QStringLiteral(", opened in the text editor.")
                                           : QStringLiteral("; the text editor could not be opened.")));
    const QByteArray storyBytes = ReadFile(QStringLiteral("errorstory.txt"));
    const QList<QByteArray> lines = storyBytes.split('\n');
    ASSERT_EQ(lines.size(), 10);  // nine lines, each ended by CR LF
    EXPECT_TRUE(storyBytes.endsWith("\r\n"));
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines[0], ("Something was wrong in the file: " + Folder() + "METADATAKEYS.tab\r").toUtf8());
    EXPECT_EQ(lines[2], QByteArray(c.Fault) + '\r');
    EXPECT_EQ(lines[8], "If you wish you can create a fresh editable file again by pressing the button Dump tag list for edit\r");
    EXPECT_EQ(editor.source(), c.EditorOpens ? QUrl::fromLocalFile(story) : QUrl());
    EXPECT_EQ(Child<QComboBox>("cboxMeta2Items")->count(), 0);
    EXPECT_EQ(DisclaimerShown, 0);
    Close();
  }
}

TEST_F(MetadataTabTest, SectionsListTheItemsExiftoolShows) {
  if (!HaveExiftool()) GTEST_SKIP() << "exiftool not installed";
  Start();
  {
    const QString name = DataFile("mov_keys_creationdate_iso6709_xyz.mov");
    Load(name);
    EXPECT_EQ(Child<TPanel>("pnlRightT2_FillMeta")->parentWidget(), Child<TPanel>("pnlRightT2_HOLDER"));
    EXPECT_EQ(Child<TPanel>("pnlRightT2_FillEXIF")->parentWidget(),
              Child<TPanel>("ParkingpnlRightT2"));
    TStringGrid* g = Child<TStringGrid>("sgMD_Meta2");
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("com.apple.quicktime.creationdate"));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("com.apple.quicktime.location.ISO6709"));
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("com.apple.quicktime.make"));
    EXPECT_EQ(g->CellText(2, 3), Exif(name, "Keys:Make"));
    EXPECT_EQ(g->CellText(2, 1), CommandOutput("exiftool -a -s3 -d '%Y-%m-%dT%H:%M:%S%z' -Keys:CreationDate '" +
                                     name.toStdString() + "' | tr -d '\\n'"));
    for (int r = 1; r < 4; ++r) {
      EXPECT_EQ(g->Cells(0, r), QString::number(r - 1));
      EXPECT_EQ(g->Cells(3, r), QStringLiteral("Y"));
      EXPECT_EQ(g->Cells(4, r), QStringLiteral("1"));
    }
    // Value cells: green for editable texts, pink for the keys the writer sets itself.
    EXPECT_EQ(g->model()->index(2, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xEF, 0xFB, 0xEA));
    EXPECT_EQ(g->model()->index(0, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xF9, 0xF9));
    TStringGrid* u = Child<TStringGrid>("sgMD_UDTA");
    ASSERT_EQ(u->RowCount(), 5);
    const int title = RowOfKey(u, QString::fromUtf8("\xC2\xA9nam"));
    ASSERT_GT(title, 0);
    EXPECT_EQ(u->CellText(2, title), Exif(name, "UserData:Title"));
    const int swr = RowOfKey(u, QString::fromUtf8("\xC2\xA9swr"));
    ASSERT_GT(swr, 0);
    EXPECT_EQ(u->CellText(2, swr), Exif(name, "UserData:SoftwareVersion"));
    EXPECT_EQ(Child<TStringGrid>("sgMD_Meta1")->RowCount(), 1);
    EXPECT_EQ(Child<TStringGrid>("sgMD_Xtra")->RowCount(), 1);
  }
  {
    const QString name = DataFile("h264_aac.mp4");  // made by ffmpeg: one ilst item
    Load(name);
    TStringGrid* g = Child<TStringGrid>("sgMD_Meta1");
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->Cells(1, 1), QString::fromUtf8("\xC2\xA9too"));
    EXPECT_EQ(g->CellText(2, 1), Exif(name, "ItemList:Encoder"));
    EXPECT_EQ(Child<TStringGrid>("sgMD_Meta2")->RowCount(), 1);
    EXPECT_EQ(Child<TStringGrid>("sgMD_UDTA")->RowCount(), 1);
    EXPECT_EQ(Child<TStringGrid>("sgMD_Meta2_addit")->model()->index(0, 0).data().toString(),
              QStringLiteral("NO FURTHER ADDITIONS"));
  }
}

TEST_F(MetadataTabTest, AddedAndEditedItemsAreInTheCopyAndDeletedOnesAreNot) {
  if (!HaveExiftool()) GTEST_SKIP() << "exiftool not installed";
  struct TCase {
    const char* Key;
    int Section;  // 0 meta, 1 udta, 2 Xtra
    const char* Tag;
  };
  const TCase cases[] = {
      {"com.apple.quicktime.title", 0, "Keys:Title"},
      {"\xC2\xA9nam", 1, "UserData:Title"},
      {"WM/SubTitle", 2, "Microsoft:Subtitle"},
  };
  Start();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    const char* const combos[] = {"cboxMeta2Items", "cboxUdtaItems", "cboxXtraItems"};
    const char* const grids[] = {"sgMD_Meta2", "sgMD_UDTA", "sgMD_Xtra"};
    QComboBox* combo = Child<QComboBox>(combos[c.Section]);
    TStringGrid* grid = Child<TStringGrid>(grids[c.Section]);
    const QString key = QString::fromUtf8(c.Key);
    TMP4File* file = Load(DataFile("h264_aac.mp4"));
    const int before = grid->RowCount();
    Pick(combo, key);
    ASSERT_EQ(grid->RowCount(), before + 1);
    const int row = grid->RowCount() - 1;
    EXPECT_EQ(grid->Cells(1, row), key);
    EXPECT_EQ(grid->Cells(0, row), QString::number(before - 1));
    // The DEFAULT of the key's table row.
    const int tableRow = combo->itemData(EntryOf(combo, key), Qt::UserRole + 2).toInt();
    const QString defaultText = Child<TStringGrid>("sgAvailableMetaItems")->Cells(4, tableRow);
    EXPECT_TRUE(defaultText.startsWith(QStringLiteral("**Default**  "))) << defaultText.toStdString();
    if (c.Section == 0) {
      EXPECT_EQ(defaultText, QStringLiteral("**Default**  com.apple.quicktime.title"));
    }
    EXPECT_EQ(grid->Cells(2, row), defaultText);
    EXPECT_EQ(grid->model()->index(row - 1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xEF, 0xFB, 0xEA));
    // The same key again: the message and nothing added.
    Pick(combo, key);
    EXPECT_EQ(MessageLine(), QStringLiteral("Key already present. Cannot add duplicate..."));
    EXPECT_EQ(grid->RowCount(), before + 1);

    EditValue(grid, row, QString::fromUtf8("New t\xC3\xADtle"));
    EXPECT_EQ(grid->Cells(2, row), QString::fromUtf8("New t\xC3\xADtle"));
    EXPECT_EQ(Exif(WriteCopy(file, QStringLiteral("edited.mp4")), c.Tag), "New t\xC3\xADtle");

    // Deleted before Go: not in the copy.
    grid->clearSelection();
    grid->selectRow(row - 1);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->RowCount(), before);
    const QString copy = WriteCopy(file, QStringLiteral("deleted.mp4"));
    EXPECT_EQ(Exif(copy, c.Tag), "");
    EXPECT_EQ(Exif(copy, "ItemList:Encoder"), "Lavf59.27.100");
    QFile::remove(PathOf(QStringLiteral("edited.mp4")));
    QFile::remove(copy);
  }
}

// A text typed into a \xA9-item is UTF-8. The first record of the \xA9nam of
// the QuickTime fixture, and of one added here, has the Macintosh language
// code 0 (English), under which ffmpeg and this program read a text as Mac
// OS Roman: a typed text that is not plain ASCII must read back as typed
// all the same, with ffprobe, exiftool and this program; a plain ASCII text
// keeps the English of its record.
TEST_F(MetadataTabTest, TypedUdtaTextsReadBackAsTyped) {
  if (!HaveExiftool() || !HaveFfprobe()) GTEST_SKIP() << "exiftool or ffprobe not installed";
  const char* const texts[] = {"Plain title", "Caf\xC3\xA9 cr\xC3\xA8me", "\xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80"};
  const QString title = QString::fromUtf8("\xC2\xA9nam");
  Start();
  for (const bool added : {false, true}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(text) + (added ? " (added)" : " (edited)"));
      TMP4File* file = Load(DataFile(added ? "h264_aac.mp4" : "mov_keys_creationdate_iso6709_xyz.mov"));
      ASSERT_NE(file, nullptr);
      QCoreApplication::processEvents();
      TStringGrid* grid = Child<TStringGrid>("sgMD_UDTA");
      if (added) Pick(Child<QComboBox>("cboxUdtaItems"), title);
      EditValue(grid, RowOfKey(grid, title), QString::fromUtf8(text));
      const QString copy = WriteCopy(file, QStringLiteral("copy.mov"));
      EXPECT_EQ(Probe(copy, "title"), text);
      const bool ascii = std::string(text) == "Plain title";
      EXPECT_EQ(Probe(copy, "title-eng"), ascii ? text : "(none)");
      EXPECT_EQ(Exif(copy, "UserData:Title"), text);
      Load(copy);
      QCoreApplication::processEvents();
      const int row = RowOfKey(grid, title);
      ASSERT_GT(row, 0);
      EXPECT_EQ(grid->CellText(2, row), text);
      QFile::remove(copy);
    }
  }
}

// Each file keeps its own edits, and a value cell stays editable across a
// change of file: a double-click on the cell that was current for the
// file before opens its editor for the new file too.
TEST_F(MetadataTabTest, EditsStayWithTheirFileAcrossAChangeOfFile) {
  Start();
  TMP4File* a = Load(DataFile("mov_keys_creationdate_iso6709_xyz.mov"));
  TMP4File* b = Load(DataFile("mov_keys_creationdate_iso6709_xyz.mov"));
  ASSERT_TRUE(a && b);
  TStringGrid* files = Child<TStringGrid>("sgMain");
  TStringGrid* grid = Child<TStringGrid>("sgMD_Meta2");
  auto clickFile = [&](const TMP4File* f) {
    for (int r = 1; r < files->RowCount(); ++r)
      if (files->RowID(r) == f->FileID) {
        int col = 1;
        while (files->isColumnHidden(col)) ++col;
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(files->model()->index(r - 1, col)).center());
      }
    QtTestWait(80);
  };
  // A double-click on the make's value cell, the text typed, Return.
  auto typeIntoMake = [&](const QString& text) {
    const int row = RowOfKey(grid, QStringLiteral("com.apple.quicktime.make"));
    ASSERT_GT(row, 0);
    const QPoint cell = grid->visualRect(grid->model()->index(row - 1, 2)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QPointer<QLineEdit> editor = grid->findChild<QLineEdit*>();  // the view deletes it once closed
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QtTestWaitFor([&] { return !editor || !editor->isVisible(); }, 1000);
  };
  auto make = [](const TMP4File* f) { return MemoryText(f->MetaItemsEdited[2].Value); };
  clickFile(a);
  ASSERT_EQ(Form->CurrentFile(), a);
  typeIntoMake(QStringLiteral("Camera A"));
  clickFile(b);
  ASSERT_EQ(Form->CurrentFile(), b);
  EXPECT_EQ(grid->Cells(2, RowOfKey(grid, QStringLiteral("com.apple.quicktime.make"))), QStringLiteral("Veltrano Cam"));
  typeIntoMake(QStringLiteral("Camera B"));
  clickFile(a);
  EXPECT_EQ(grid->Cells(2, RowOfKey(grid, QStringLiteral("com.apple.quicktime.make"))), QStringLiteral("Camera A"));
  EXPECT_EQ(make(a), "Camera A");
  EXPECT_EQ(make(b), "Camera B");
  EXPECT_EQ(MemoryText(a->MetaItems[2].Value), "Veltrano Cam");  // the lists as read
}

// A value being typed when the page is filled anew (here because another
// file vanished from disk and left the list) is kept, in its own file: the
// fill does not put the stored value back into the open editor.
TEST_F(MetadataTabTest, AValueBeingTypedSurvivesARefillOfThePage) {
  Start();
  TMP4File* a = Load(DataFile("mov_keys_creationdate_iso6709_xyz.mov"));
  TMP4File* b = Load(DataFile("h264_aac.mp4"));
  ASSERT_TRUE(a && b);
  const QString gone = QString::fromStdString(b->FileName);
  Form->SetCurrentFile(a->FileID);
  TStringGrid* grid = Child<TStringGrid>("sgMD_Meta2");
  const int row = RowOfKey(grid, QStringLiteral("com.apple.quicktime.make"));
  ASSERT_GT(row, 0);
  const QPoint cell = grid->visualRect(grid->model()->index(row - 1, 2)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
  QPointer<QLineEdit> editor = grid->findChild<QLineEdit*>();
  ASSERT_TRUE(editor && editor->isVisible());
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Typed"));
  ASSERT_TRUE(QFile::remove(gone));
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FileList()->Count() == 1; }, 10000));
  QCoreApplication::processEvents();
  ASSERT_EQ(Form->CurrentFile(), a);
  EXPECT_EQ(MemoryText(a->MetaItemsEdited[2].Value), "Typed");
  EXPECT_EQ(grid->Cells(2, row), QStringLiteral("Typed"));
  EXPECT_TRUE(!editor || !editor->isVisible() || editor->text() == QStringLiteral("Typed"));
  EXPECT_EQ(MemoryText(a->MetaItems[2].Value), "Veltrano Cam");  // the list as read
}

// A value longer than a line editor takes by default (32767 characters)
// reaches the editor whole: opening it and pressing Return leaves the item
// as it is, and a character typed at the end adds just that character.
TEST_F(MetadataTabTest, ALongValueIsEditedWhole) {
  Start();
  TMP4File* file = Load(DataFile("h264_aac.mp4"));
  ASSERT_NE(file, nullptr);
  const std::string text = std::string(40000, 'x') + "END";
  TMetaData& item = file->MetaItemsEdited.Add();
  item.Key = "com.apple.quicktime.description";
  item.Namespace = "mdta";
  item.DataType = 1;
  item.Value = TMemoryStream(std::vector<uint8_t>(text.begin(), text.end()));
  Form->MetadataPage()->FillMetadataTab();
  TStringGrid* grid = Child<TStringGrid>("sgMD_Meta2");
  struct TStep {
    const char* Typed;  // at the end of the editor's text
    std::string Value;  // the item's value after Return
  };
  const TStep steps[] = {{"", text}, {"!", text + "!"}};
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Typed);
    const QPoint cell = grid->visualRect(grid->model()->index(0, 2)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QPointer<QLineEdit> editor = grid->findChild<QLineEdit*>();  // the view deletes it once closed
    ASSERT_TRUE(editor && editor->isVisible());
    editor->end(false);
    QTest::keyClicks(editor, QString::fromLatin1(step.Typed));
    QTest::keyClick(editor, Qt::Key_Return);
    QtTestWaitFor([&] { return !editor || !editor->isVisible(); }, 1000);
    const std::string value = MemoryText(file->MetaItemsEdited[0].Value);
    EXPECT_TRUE(value == step.Value) << value.size() << " bytes, ending \""
                                     << value.substr(value.size() - std::min<size_t>(value.size(), 5)) << '"';
  }
}

TEST_F(MetadataTabTest, AnEditWritesBackOnlyTheChangedRow) {
  Start();
  TMP4File* file = Load(DataFile("h264_aac.mp4"));
  // Values that a text round trip would change: Latin-1 bytes, inner zero units.
  const std::vector<uint8_t> latin1 = {'c', 'a', 'f', 0xE9};
  const std::vector<uint8_t> inner = {'a', 0, 0, 0, 'b', 0, 0, 0};
  for (int i = 0; i < 2; ++i) {
    TUdtaData& u = file->UdtaItemsEdited.Add();
    u.Name = i ? "\xC2\xA9" "cpy" : "\xC2\xA9nam";
    u.Kind = 1;
    u.Index = uint32_t(i);
    u.Value = TMemoryStream(i ? std::vector<uint8_t>{'x'} : latin1);
    TXtraData& x = file->XtraItemsEdited.Add();
    x.Name = i ? "WM/Writer" : "WM/Producer";
    x.ValueType = 8;
    x.Index = uint32_t(i);
    x.Value = TMemoryStream(i ? std::vector<uint8_t>{'y', 0, 0, 0} : inner);
  }
  Form->MetadataPage()->FillMetadataTab();
  EditValue(Child<TStringGrid>("sgMD_UDTA"), 2, QStringLiteral("Me"));
  EditValue(Child<TStringGrid>("sgMD_Xtra"), 2, QStringLiteral("abc"));
  EXPECT_EQ(file->UdtaItemsEdited[0].Value.Vector(), latin1);
  EXPECT_EQ(file->XtraItemsEdited[0].Value.Vector(), inner);
  EXPECT_EQ(file->UdtaItemsEdited[1].Value.Vector(), (std::vector<uint8_t>{'M', 'e'}));
  EXPECT_EQ(file->XtraItemsEdited[1].Value.Vector(), (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  // The lists as read are untouched.
  EXPECT_EQ(file->UdtaItems.Count(), 0u);
}

TEST_F(MetadataTabTest, FillAddsEachOfferedKeyOnceAndDeleteRenumbers) {
  Start();
  Child<QToolButton>("btnFillMetaVariables")->click();
  EXPECT_EQ(MessageLine(), QStringLiteral("This only works when a file is selected..."));
  TMP4File* file = Load(DataFile("h264_aac.mp4"));
  Child<QToolButton>("btnFillMetaVariables")->click();
  const size_t meta2 = file->MetaItemsEdited.Count(), udta = file->UdtaItemsEdited.Count();
  EXPECT_EQ(meta2, size_t(Child<QComboBox>("cboxMeta2Items")->count()));
  EXPECT_EQ(udta, size_t(Child<QComboBox>("cboxUdtaItems")->count()));
  EXPECT_EQ(file->XtraItemsEdited.Count(), size_t(Child<QComboBox>("cboxXtraItems")->count()));
  EXPECT_EQ(Child<TStringGrid>("sgMD_Meta2")->RowCount(), int(meta2) + 1);
  Child<QToolButton>("btnFillMetaVariables")->click();  // every key is there already
  EXPECT_EQ(MessageLine(), QStringLiteral("Key already present. Cannot add duplicate..."));
  EXPECT_EQ(file->MetaItemsEdited.Count(), meta2);
  EXPECT_EQ(file->UdtaItemsEdited.Count(), udta);

  TStringGrid* g = Child<TStringGrid>("sgMD_UDTA");
  ASSERT_GE(g->RowCount(), 6);
  const QString third = g->Cells(1, 3);
  g->clearSelection();
  g->setSelectionMode(QAbstractItemView::MultiSelection);
  g->selectRow(1);
  g->selectRow(3);
  g->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QTest::keyClick(g, Qt::Key_Delete);
  ASSERT_EQ(file->UdtaItemsEdited.Count(), udta - 2);
  EXPECT_EQ(g->RowCount(), int(udta) - 1);
  EXPECT_EQ(g->Cells(1, 2), third);
  for (int r = 1; r < g->RowCount(); ++r) EXPECT_EQ(g->Cells(0, r), QString::number(r - 1));
}

// Delete held down repeats; the item of the selected row goes, and only it
// (the next row, selected after the refill, stays with its item).
TEST_F(MetadataTabTest, DeleteHeldDownDeletesTheSelectedItemOnly) {
  Start();
  TMP4File* file = Load(DataFile("mov_keys_creationdate_iso6709_xyz.mov"));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->MetaItemsEdited.Count(), 3u);
  TStringGrid* grid = Child<TStringGrid>("sgMD_Meta2");
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
  ASSERT_EQ(grid->SelectedRows(), std::vector<int>{1});
  // As the window system sends a held key: a press, a release and a press
  // for each repeat, then the release.
  QTest::sendKeyEvent(QTest::Press, grid, Qt::Key_Delete, QString(), Qt::NoModifier);
  for (int i = 0; i < 3; ++i)
    for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
      QKeyEvent repeat(type, Qt::Key_Delete, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(grid, &repeat);
    }
  QTest::sendKeyEvent(QTest::Release, grid, Qt::Key_Delete, QString(), Qt::NoModifier);
  ASSERT_EQ(file->MetaItemsEdited.Count(), 2u);
  EXPECT_EQ(file->MetaItemsEdited[0].Key, "com.apple.quicktime.location.ISO6709");
  EXPECT_EQ(file->MetaItemsEdited[1].Key, "com.apple.quicktime.make");
  ASSERT_EQ(grid->RowCount(), 3);
  EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("com.apple.quicktime.location.ISO6709"));
}

TEST_F(MetadataTabTest, PlannedAdditionsAndThePhotoSection) {
  Start();
  TMP4File* file = Load(DataFile("h264_aac.mp4"));
  file->TimeChanged = true;
  file->NewTime.Value = 44259.5;
  file->Geotag = TextToGeotag("+48.85837+002.29448/");
  file->Geotag.Origin = 3;
  file->GeotagChanged = true;
  Form->MetadataPage()->FillMetadataTab();
  const QString iso = QString::fromStdString(GeotagToISO6709(file->Geotag, false));
  TStringGrid* m = Child<TStringGrid>("sgMD_Meta2_addit");
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->model()->index(0, 0).data().toString(), QStringLiteral("com.apple.quicktime.creationdate"));
  EXPECT_EQ(m->model()->index(0, 1).data().toString(), QStringLiteral("2021-03-04 12:00:00"));
  EXPECT_EQ(m->model()->index(1, 0).data().toString(), QStringLiteral("com.apple.quicktime.location.ISO6709"));
  EXPECT_EQ(m->model()->index(1, 1).data().toString(), iso);
  EXPECT_EQ(m->model()->index(1, 2).data().toString(), QStringLiteral("Added from Manual edit"));
  EXPECT_EQ(Child<TStringGrid>("sgMD_udta_addit")->model()->index(0, 0).data().toString(), QString::fromUtf8("\xC2\xA9xyz"));

  // A location cleared on a file that carries one.
  TMP4File* keys = Load(DataFile("mov_keys_creationdate_iso6709_xyz.mov"));
  keys->Geotag = TGeotag{};
  keys->Geotag.Origin = 3;
  keys->GeotagChanged = true;
  Form->MetadataPage()->FillMetadataTab();
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->model()->index(0, 2).data().toString(), QStringLiteral("!! WILL BE DELETED !!"));
  EXPECT_EQ(Child<TStringGrid>("sgMD_udta_addit")->model()->index(0, 2).data().toString(), QStringLiteral("!! WILL BE DELETED !!"));

  // A photo: only its location.
  TMP4File* photo = Load(QStringLiteral(VELTRANO_TEST_DATA "/photo_gps_portrait.jpg"));
  ASSERT_FALSE(photo->IsMP4);
  EXPECT_EQ(Child<TPanel>("pnlRightT2_FillEXIF")->parentWidget(), Child<TPanel>("pnlRightT2_HOLDER"));
  EXPECT_EQ(Child<TPanel>("pnlRightT2_FillMeta")->parentWidget(), Child<TPanel>("ParkingpnlRightT2"));
  ASSERT_EQ(Child<TStringGrid>("sgMD_EXIF")->RowCount(), 2);
  EXPECT_EQ(Child<TStringGrid>("sgMD_EXIF")->Cells(1, 1), QStringLiteral("xyz"));
  EXPECT_EQ(Child<TStringGrid>("sgMD_EXIF")->CellText(2, 1), GeotagToISO6709(*photo->GeotagTub.Source(kPlaceExifGps), false));
  Form->MetadataPage()->ClearMetadataGrids();
  EXPECT_EQ(Child<TStringGrid>("sgMD_EXIF")->RowCount(), 1);
  EXPECT_EQ(Child<TStringGrid>("sgMD_Meta2_addit")->rowCount(), 0);
}

// "Fill" fills the four lists of a video; a photo has none of them (its
// panel shows its location only), so the button rests while a photo is
// current, and a click on it adds nothing to the photo.
TEST_F(MetadataTabTest, FillRestsWhileAPhotoIsCurrent) {
  Start();
  auto* fill = Child<QToolButton>("btnFillMetaVariables");
  TMP4File* photo = Load(QStringLiteral(VELTRANO_TEST_DATA "/photo_gps_portrait.jpg"));
  ASSERT_NE(photo, nullptr);
  const auto edited = [&] {
    return photo->MetaItemsEdited.Count() + photo->UdtaMetaItemsEdited.Count() + photo->UdtaItemsEdited.Count() +
           photo->XtraItemsEdited.Count();
  };
  const size_t items = edited();
  EXPECT_FALSE(fill->isEnabled());
  QTest::mouseClick(fill, Qt::LeftButton);
  EXPECT_EQ(edited(), items);
  TMP4File* video = Load(DataFile("h264_aac.mp4"));
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(fill->isEnabled());
  Form->SetCurrentFile(photo->FileID);
  EXPECT_FALSE(fill->isEnabled());
}

// The banners that say the shown file was just written leave with the file:
// with no file left, none of them stays.
TEST_F(MetadataTabTest, NoJustWrittenBannerStaysWhenTheFileIsRemoved) {
  Start();
  TMP4File* file = Load(DataFile("h264_aac.mp4"));
  ASSERT_NE(file, nullptr);
  file->CopyValidated = true;  // as a run leaves a source whose copy was proven
  Form->MetadataPage()->FillMetadataTab();
  const char* banners[] = {"Panel104", "Panel105", "Panel106", "Panel107"};
  for (const char* n : banners) ASSERT_FALSE(Child<QWidget>(n)->isHidden()) << n;
  TStringGrid* files = Child<TStringGrid>("sgMain");
  files->setFocus();
  QTest::keyClick(files, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(files, Qt::Key_Delete);
  ASSERT_EQ(Form->FileList()->Count(), 0u);
  for (const char* n : banners) EXPECT_TRUE(Child<QWidget>(n)->isHidden()) << n;
}

// With "don't write time anywhere" the copy gets no creation-date key, so
// the tab promises none; the copy written agrees.
TEST_F(MetadataTabTest, NoCreationDateKeyIsPromisedWithoutTime) {
  Start();
  Child<QCheckBox>("optcbDontWriteTimeAnyWhere")->click();
  ASSERT_TRUE(Child<QCheckBox>("optcbDontWriteTimeAnyWhere")->isChecked());
  TMP4File* file = Load(DataFile("h264_aac.mp4"));
  file->TimeChanged = true;
  file->NewTime.Value = 44259.5;
  Form->MetadataPage()->FillMetadataTab();
  TStringGrid* m = Child<TStringGrid>("sgMD_Meta2_addit");
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->model()->index(0, 0).data().toString(), QStringLiteral("NO FURTHER ADDITIONS"));

  const QString copy = WriteCopy(file, QStringLiteral("copy.mp4"));
  if (HaveExiftool()) {
    EXPECT_EQ(Exif(copy, "Keys:CreationDate"), "");
  }

  // Without the option the key is promised again.
  Child<QCheckBox>("optcbDontWriteTimeAnyWhere")->click();
  Form->MetadataPage()->FillMetadataTab();
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->model()->index(0, 0).data().toString(), QStringLiteral("com.apple.quicktime.creationdate"));
}

TEST_F(MetadataTabTest, NonTextValuesFollowTheHexOptionAndCannotBeEdited) {
  Start();
  TMP4File* file = Load(DataFile("h264_aac.mp4"));
  TMetaData& m = file->MetaItemsEdited.Add();
  m.Key = "com.apple.quicktime.artwork";
  m.DataType = 13;
  m.Index = 0;
  std::vector<uint8_t> forty(40, 0x41);
  forty[0] = 0x01;
  m.Value = TMemoryStream(forty);
  Form->MetadataPage()->FillMetadataTab();
  TStringGrid* g = Child<TStringGrid>("sgMD_Meta2");
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->CellText(2, 1), "\xE2\x9D\xB6" + std::string(29, 'A') + "..(capped at30)");
  Form->findChild<QAction*>("optmiNonPrintAsHex")->trigger();
  ASSERT_TRUE(Form->findChild<QAction*>("optmiNonPrintAsHex")->isChecked());
  std::string hex = "01";
  for (int i = 0; i < 29; ++i) hex += "41";
  EXPECT_EQ(g->CellText(2, 1), hex + "..(capped at30)");
  EXPECT_EQ(g->model()->index(0, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xFF, 0xF9, 0xF9));
  EXPECT_FALSE(g->model()->index(0, 2).flags() & Qt::ItemIsEditable);
  g->setCurrentCell(0, 2);
  EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(g->model()->index(0, 5).data(Qt::ToolTipRole).toString().left(24), QStringLiteral("Moved to here from udta."));
  Form->findChild<QAction*>("optmiNonPrintAsHex")->trigger();
}

// The four video lists share the page in halves both ways: a change of the
// window's size gives them back their halves after the user moved a splitter.
TEST_F(MetadataTabTest, TheListsShareThePageInHalves) {
  Start();
  Load(DataFile("h264_aac.mp4"));
  const char* const names[] = {"Splitter4", "Splitter3", "Splitter3b"};
  for (const QSize size : {QSize(1300, 820), QSize(1500, 950)}) {
    SCOPED_TRACE(size.width());
    for (const char* name : names) Child<QSplitter>(name)->setSizes({60, 400});
    Form->resize(size);
    auto halves = [&](const char* name) {
      const QList<int> sizes = Child<QSplitter>(name)->sizes();
      return sizes.size() == 2 && sizes[1] > 0 && std::abs(sizes[0] - sizes[1]) <= 1;
    };
    EXPECT_TRUE(QtTestWaitFor([&] { return halves(names[0]) && halves(names[1]) && halves(names[2]); }, 2000));
    for (const char* name : names) EXPECT_TRUE(halves(name)) << name;
  }
}
