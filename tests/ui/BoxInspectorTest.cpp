// The boxes tab driven through its widgets: the tree, the box list, the raw
// bytes in the hex view with their value interpretation, the copies of the
// selection, the search over all loaded files and the sorting of the grids.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "WindowFixture.h"
#include "model/MediaFile.h"
#include "support/BoxBuilder.h"
#include "support/CommandOutput.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/widgets/HexView.h"
#include "ui/widgets/StringGridAdapter.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const std::string kFfmpegMp4 = std::string(VELTRANO_TEST_DATA) + "/h264_high_l40_aac_creation_time.mp4";

// The first node below `under` (depth first) whose text is `text`; invalid when none.
QModelIndex FindNode(const QModelIndex& under, const QString& text) {
  const QAbstractItemModel* m = under.model();
  for (int i = 0; m && i < m->rowCount(under); ++i) {
    const QModelIndex c = m->index(i, 0, under);
    if (c.data().toString() == text) return c;
    const QModelIndex deeper = FindNode(c, text);
    if (deeper.isValid()) return deeper;
  }
  return {};
}

// The box list's view read as the grid it was: row 0 holds the titles, row r
// the model's row r - 1.
struct TListView {
  QTableView* View;
  int RowCount() const { return View->model()->rowCount() + 1; }
  QString Cells(int col, int row) const {
    return row == 0 ? View->model()->headerData(col, Qt::Horizontal).toString()
                    : View->model()->index(row - 1, col).data().toString();
  }
  void setCurrentCell(int row, int col) const { View->setCurrentIndex(View->model()->index(row, col)); }
  int currentRow() const { return View->currentIndex().row(); }
  QHeaderView* horizontalHeader() const { return View->horizontalHeader(); }
};

QStringList Column(const TStringGrid& g, int col) {
  QStringList out;
  for (int r = 1; r < g.RowCount(); ++r) out << g.Cells(col, r);
  return out;
}

class BoxTabTest : public WindowTest {
 protected:
  // Loads the file as the open dialog's choice; the file added last.
  TMP4File& Load(const std::string& path) {
    const size_t before = Form->FileList()->Count();
    Form->LoadFiles({QString::fromStdString(path)});
    if (Form->FileList()->Count() != before + 1) throw std::runtime_error("not loaded: " + path);
    return (*Form->FileList())[before];
  }
  // Makes the file current and shows the boxes tab.
  void Show(TMP4File& f) {
    Form->SetCurrentFile(f.FileID);
    Form->ShowTab(4);
    if (Form->CurrentPage() == 4) Form->ShowTab(Form->CurrentPage());  // refreshed once more
  }
  THexView& Hex() const { return *Child<THexView>("MPHex"); }
  QTreeView* Tree() const { return Child<QTreeView>("TV"); }
  TListView List() const { return {Child<QTableView>("SGAtomInfoListT2")}; }
  QModelIndex Top() const { return Tree()->model()->index(0, 0); }
  QString CurrentNodeText() const { return Tree()->currentIndex().data().toString(); }
  void SelectNode(const QString& text) {
    const QModelIndex n = FindNode(Top(), text);
    ASSERT_TRUE(n.isValid()) << text.toStdString();
    Tree()->setCurrentIndex(n);
  }
  QString Interpreted(int col, int row) const { return Child<TStringGrid>("SGInterpretedValues")->Cells(col, row); }
  std::string Temp(const std::string& name) const { return PathOf(QString::fromStdString(name)).toStdString(); }
};

}  // namespace

TEST_F(BoxTabTest, TreeOfAnFfmpegFileWithTrackNodesImagesAndDepth) {
  Open();
  Show(Load(kFfmpegMp4));
  ASSERT_EQ(Tree()->model()->rowCount(), 1);
  EXPECT_EQ(Top().data().toString(), QStringLiteral("File: h264_high_l40_aac_creation_time.mp4"));
  const QModelIndex moov = FindNode(Top(), QStringLiteral("moov"));
  ASSERT_TRUE(moov.isValid());
  EXPECT_EQ(moov.parent(), Top());
  const QModelIndex trak1 = FindNode(moov, QStringLiteral("trak[1]"));
  const QModelIndex trak2 = FindNode(moov, QStringLiteral("trak[2]"));
  ASSERT_TRUE(trak1.isValid());
  ASSERT_TRUE(trak2.isValid());
  EXPECT_EQ(trak1.parent(), moov);
  EXPECT_EQ(trak1.data(Qt::UserRole + 1).toInt(), 3);  // video
  EXPECT_EQ(trak2.data(Qt::UserRole + 1).toInt(), 2);  // sound
  // Every box of the list has one node whose data is its index.
  EXPECT_EQ(Form->BoxesPage()->ShownBoxCount(), Form->CurrentFile()->Atoms.Count());
  // Depth 2: the trak nodes are open, their children (mdia) closed.
  const QModelIndex mdia = FindNode(trak1, QStringLiteral("mdia"));
  ASSERT_TRUE(mdia.isValid());
  EXPECT_TRUE(Tree()->isExpanded(Top()));
  EXPECT_TRUE(Tree()->isExpanded(moov));
  EXPECT_TRUE(Tree()->isExpanded(trak1));
  EXPECT_FALSE(Tree()->isExpanded(mdia));
  Child<QSpinBox>("spinTreeDepth")->setValue(0);
  EXPECT_TRUE(Tree()->isExpanded(Top()));
  EXPECT_FALSE(Tree()->isExpanded(moov));
  Child<QCheckBox>("optcbAutoCollapseFreeAtom")->setChecked(true);
  Child<QSpinBox>("spinTreeDepth")->setValue(8);
  EXPECT_TRUE(Tree()->isExpanded(mdia));
  EXPECT_FALSE(Tree()->isExpanded(FindNode(Top(), QStringLiteral("free"))));
  EXPECT_EQ(Child<QSpinBox>("spinTreeDepth")->maximum(), 8);
}

TEST_F(BoxTabTest, MvhdBytesOffsetsAndTheInterpretationAtTheCreationField) {
  Open();
  Show(Load(kFfmpegMp4));
  SelectNode(QStringLiteral("mvhd"));
  const TAtom& mvhd = Form->CurrentFile()->Atoms[static_cast<size_t>(Form->CurrentFile()->FindAtomByName("mvhd"))];
  ASSERT_EQ(mvhd.Size, 108u);
  EXPECT_TRUE(Child<QCheckBox>("plCheckBox2")->isChecked());
  ASSERT_EQ(Hex().Data().size(), 108);
  EXPECT_EQ(Hex().BaseOffset(), 40);
  EXPECT_EQ(Hex().OffsetText(0), QStringLiteral("0x0028"));
  EXPECT_EQ(Hex().OffsetText(16), QStringLiteral("0x0038"));
  // The bytes are the file's own.
  const std::vector<uint8_t> file = ReadFileBytes(kFfmpegMp4);
  EXPECT_EQ(Hex().Data(), QByteArray(reinterpret_cast<const char*>(file.data()) + 40, 108));
  Child<QCheckBox>("cbHexDecOffset")->click();
  EXPECT_EQ(Hex().OffsetText(0), QStringLiteral("0040"));
  Child<QCheckBox>("cbHexDecOffset")->setChecked(false);  // set by code: as after a click
  EXPECT_EQ(Hex().OffsetText(0), QStringLiteral("0x0028"));
  // The values grid shows the decoded rows of the box.
  EXPECT_EQ(Child<TStringGrid>("SG_AtomSpecific")->Cells(0, 1), QStringLiteral("hdlrtype"));
  EXPECT_EQ(Child<TStringGrid>("SG_AtomSpecific")->Cells(0, 2), QStringLiteral("trakid"));
  EXPECT_GT(Child<TStringGrid>("SG_AtomSpecific")->RowCount(), 4);

  // Caret on the creation time (version 0: 4 bytes at 12 in the box).
  Hex().SetCaret(12);
  EXPECT_EQ(Child<QLineEdit>("edtOffset")->text(), QStringLiteral("12"));
  std::string created = CommandOutput("ffprobe -v error -show_entries format_tags=creation_time -of default=nw=1:nk=1 '" +
                            kFfmpegMp4 + "'");
  ASSERT_GE(created.size(), 19u) << "ffprobe";
  created = created.substr(0, 19);
  created[10] = ' ';
  EXPECT_EQ(Interpreted(3, 4).toStdString(), created);
  // The integer rows against Python's struct over the same bytes.
  const std::string script =
      "python3 -c \"import struct;d=open('" + kFfmpegMp4 + "','rb').read()[52:60];"
      "print(' '.join(str(struct.unpack(e+f,d[:n])[0]) for f,n in (('b',1),('B',1),('h',2),('H',2),('i',4),"
      "('I',4),('q',8),('Q',8)) for e in '<>'))\"";
  const QStringList expected = QString::fromStdString(CommandOutput(script)).split(QLatin1Char(' '));
  ASSERT_EQ(expected.size(), 16) << "python3";
  const int rows[] = {1, 2, 3, 6};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i]);
    EXPECT_EQ(Interpreted(1, rows[i]), expected[i * 4 + 0]);  // LE signed
    EXPECT_EQ(Interpreted(3, rows[i]), expected[i * 4 + 1]);  // BE signed
    EXPECT_EQ(Interpreted(2, rows[i]), expected[i * 4 + 2]);  // LE unsigned
    EXPECT_EQ(Interpreted(4, rows[i]), expected[i * 4 + 3]);  // BE unsigned
  }
  EXPECT_EQ(Child<THexView>("MPHexSub")->Data(), Hex().Data().mid(12, 8));

  // Hex copy of four selected bytes, tab separated.
  Hex().SetSelection(12, 15);
  EXPECT_EQ(Hex().SelectionCount(), 4);
  Child<QToolButton>("bntSelectionHexToClipboard")->click();
  const QString hex = QString::fromLatin1(Hex().Data().mid(12, 4).toHex().toUpper());
  EXPECT_EQ(QApplication::clipboard()->text(), hex.mid(0, 2) + "\t" + hex.mid(2, 2) + "\t" + hex.mid(4, 2) + "\t" +
                                                   hex.mid(6, 2));
  Child<QToolButton>("tbHexCopyTabbed")->click();
  Child<QToolButton>("bntSelectionHexToClipboard")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), hex);
  // A selection of 3 bytes still interprets from its start.
  Hex().SetSelection(20, 22);
  EXPECT_EQ(Child<QLineEdit>("edtOffset")->text(), QStringLiteral("20"));
  EXPECT_NE(Interpreted(4, 6), QStringLiteral("N/A"));

  // Unticking "Only atom" shows 2048 bytes from the box on.
  Child<QCheckBox>("plCheckBox2")->click();
  EXPECT_EQ(Hex().Data().size(), 2048);
  EXPECT_EQ(Hex().BaseOffset(), 40);
}

TEST_F(BoxTabTest, CaretOnTheLastByteAndTheTextCopy) {
  Open();
  Show(Load(kFfmpegMp4));
  SelectNode(QStringLiteral("free"));
  ASSERT_EQ(Hex().Data().size(), 8);
  Hex().SetCaret(7);
  EXPECT_EQ(Interpreted(0, 1), QStringLiteral("1"));
  EXPECT_NE(Interpreted(1, 1), QStringLiteral("N/A"));
  EXPECT_EQ(Interpreted(1, 2), QStringLiteral("N/A"));
  EXPECT_EQ(Interpreted(2, 4), QString());
  EXPECT_EQ(Interpreted(3, 8), QStringLiteral("N/A"));

  // Nothing selected: the dialog, the clipboard stays.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  Child<QToolButton>("bntSelectionTextToClipboard")->click();
  Child<QToolButton>("bntSelectionHexToClipboard")->click();
  ASSERT_EQ(Messages(Dialogs::TKind::Info).size(), 2u);
  EXPECT_EQ(Messages(Dialogs::TKind::Info)[0], QStringLiteral("No selection was made.."));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));

  Hex().SetData(QByteArray("AB\n", 3));
  Hex().SetSelection(0, 2);
  Child<QToolButton>("bntSelectionTextToClipboard")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A\tB\t."));
  Child<QToolButton>("tbTextCopyTabbed")->click();
  Child<QToolButton>("bntSelectionTextToClipboard")->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("AB."));
}

TEST_F(BoxTabTest, ListRowsSelectTheSameBoxAsTheTree) {
  Open();
  TMP4File& f = Load(kFfmpegMp4);
  Show(f);
  const TListView g = List();
  ASSERT_EQ(g.RowCount(), static_cast<int>(f.Atoms.Count()) + 1);
  EXPECT_EQ(g.Cells(1, 0), QStringLiteral("Path + Type"));
  EXPECT_EQ(g.Cells(6, 0), QStringLiteral("LTNA"));
  // ftyp is followed right by moov: no distance; moov's first child lies 8 bytes on.
  EXPECT_EQ(g.Cells(1, 1), QStringLiteral("\\\\ftyp"));
  EXPECT_EQ(g.Cells(6, 1), QString());
  EXPECT_EQ(g.Cells(1, 2), QStringLiteral("\\\\moov"));
  EXPECT_EQ(g.Cells(2, 2), QStringLiteral("32"));
  EXPECT_EQ(g.Cells(4, 2), QStringLiteral("1612"));
  EXPECT_EQ(g.Cells(6, 2), QStringLiteral("8"));
  const int mvhd = static_cast<int>(f.FindAtomByName("mvhd"));
  g.setCurrentCell(mvhd, 3);  // table row mvhd is grid row mvhd + 1
  EXPECT_EQ(CurrentNodeText(), QStringLiteral("mvhd"));
  EXPECT_EQ(Hex().BaseOffset(), 40);
  // A tree click moves the list.
  SelectNode(QStringLiteral("trak[2]"));
  EXPECT_EQ(g.Cells(5, g.currentRow() + 1), QStringLiteral("trak[2]"));
}

TEST_F(BoxTabTest, A64BitMdatAndAFileThatShrankOrVanishedSinceLoading) {
  Open();
  // A sparse file: a 5 GiB mdat with a 64-bit size behind a small moov.
  const std::string big = Temp("large.mp4");
  const auto head = TBoxBuilder()
                        .Box("ftyp", [](auto& b) { b.Chars("isom").BE32(0x200).Chars("isom"); })
                        .Box("moov", [](auto& b) { b.Mvhd(0, 100, 100, 1000, 1000); })
                        .Bytes();
  {
    std::vector<uint8_t> bytes = head;
    TBoxBuilder mdat;
    mdat.LargeBox("mdat", [](auto& b) { b.Raw({'A', 'B', 'C', 'D'}); }, 5ull << 30);
    bytes.insert(bytes.end(), mdat.Bytes().begin(), mdat.Bytes().end());
    std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    std::filesystem::resize_file(big, head.size() + (5ull << 30));
  }
  TMP4File& f = Load(big);
  Show(f);
  SelectNode(QStringLiteral("mdat"));
  ASSERT_EQ(Hex().Data().size(), 2048);
  EXPECT_EQ(Hex().BaseOffset(), static_cast<int64_t>(head.size()));
  EXPECT_EQ(Hex().Data().mid(16, 4), QByteArray("ABCD"));
  EXPECT_EQ(Hex().Data().mid(8, 8), QByteArray("\x00\x00\x00\x01\x40\x00\x00\x00", 8));

  // The file shrinks into the box: what is there.
  std::filesystem::resize_file(big, head.size() + 20);
  Tree()->setCurrentIndex(Top());
  SelectNode(QStringLiteral("mdat"));
  EXPECT_EQ(Hex().Data().size(), 20);
  // Before the box: nothing, and a message line.
  std::filesystem::resize_file(big, head.size() - 4);
  Tree()->setCurrentIndex(Top());
  SelectNode(QStringLiteral("mdat"));
  EXPECT_EQ(Hex().Data().size(), 0);
  EXPECT_FALSE(MessageLine().isEmpty());
  // Gone: a message line instead of an exception.
  std::filesystem::remove(big);
  Tree()->setCurrentIndex(Top());
  SelectNode(QStringLiteral("mdat"));
  EXPECT_EQ(Hex().Data().size(), 0);
  EXPECT_TRUE(MessageLine().startsWith(QStringLiteral("Cannot read"))) << MessageLine().toStdString();
}

// A file rewritten on disk after it was loaded, at the same path: the box
// list is the one loaded, so the bytes now at a box's offsets need not be
// that box's. The hex view shows what the file holds now and says so: when
// the bytes there no longer begin with the box's size and type, when only
// the file's size tells, and when only its modification time does. The file
// as loaded shows no such line.
TEST_F(BoxTabTest, AFileRewrittenOnDiskSinceItWasLoadedIsSaidSo) {
  Open();
  const std::string path = Temp("clip.mp4");
  std::filesystem::copy_file(kFfmpegMp4, path);
  const auto loadedTime = std::filesystem::last_write_time(path);
  Show(Load(path));
  auto reselectMvhd = [&] {
    Child<QPlainTextEdit>("memWarning")->clear();
    Tree()->setCurrentIndex(Top());
    SelectNode(QStringLiteral("mvhd"));
  };
  reselectMvhd();
  ASSERT_EQ(Hex().Data().size(), 108);
  EXPECT_EQ(MessageLine(), QString()) << "the file as loaded";

  // Another video at the same path: mvhd's offset now holds other bytes.
  std::filesystem::copy_file(std::string(VELTRANO_TEST_DATA) + "/quicktime_keys.mov", path,
                             std::filesystem::copy_options::overwrite_existing);
  const std::vector<uint8_t> other = ReadFileBytes(path);
  reselectMvhd();
  EXPECT_EQ(Hex().Data(), QByteArray(reinterpret_cast<const char*>(other.data()) + 40, 108))
      << "what the file holds now";
  EXPECT_TRUE(MessageLine().contains(QStringLiteral("changed since it was loaded"))) << MessageLine().toStdString();

  // The loaded bytes and one byte more: the boxes stand where they stood.
  std::vector<uint8_t> longer = ReadFileBytes(kFfmpegMp4);
  longer.push_back(0);
  ASSERT_TRUE(TBoxBuilder().Raw(longer).WriteFile(path));
  reselectMvhd();
  EXPECT_EQ(Hex().Data(), QByteArray(reinterpret_cast<const char*>(longer.data()) + 40, 108));
  EXPECT_TRUE(MessageLine().contains(QStringLiteral("changed since it was loaded"))) << MessageLine().toStdString();

  // The loaded bytes, written anew: only the modification time tells.
  std::filesystem::copy_file(kFfmpegMp4, path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::last_write_time(path, loadedTime + std::chrono::seconds(5));
  reselectMvhd();
  EXPECT_TRUE(MessageLine().contains(QStringLiteral("changed since it was loaded"))) << MessageLine().toStdString();

  // And with the time it had at the load: the file as loaded, no line.
  std::filesystem::last_write_time(path, loadedTime);
  reselectMvhd();
  EXPECT_EQ(MessageLine(), QString());
}

TEST_F(BoxTabTest, SearchOverAllLoadedFiles) {
  Open();
  const auto withXyz = TBoxBuilder()
                           .Box("ftyp", [](auto& b) { b.Chars("isom").BE32(0x200).Chars("isom"); })
                           .Box("moov", [](auto& b) {
                             b.Mvhd(0, 100, 100, 1000, 1000);
                             b.Box("udta", [](auto& u) { u.Box("\xA9xyz", [](auto& x) { x.BE16(4).BE16(0).Chars("+1+2/"); }); });
                           })
                           .Bytes();
  ASSERT_TRUE(TBoxBuilder().Raw(withXyz).WriteFile(Temp("a.mp4")));
  std::filesystem::copy_file(kFfmpegMp4, Temp("b.mp4"));
  ASSERT_TRUE(TBoxBuilder().Raw(withXyz).WriteFile(Temp("c.mp4")));
  std::filesystem::copy_file(std::string(VELTRANO_TEST_DATA) + "/photo_no_exif.jpeg", Temp("d.jpeg"));
  for (const char* n : {"a.mp4", "b.mp4", "c.mp4", "d.jpeg"}) Load(Temp(n));
  Show((*Form->FileList())[0]);
  const TStringGrid& r = *Child<TStringGrid>("stgSearchResults");
  struct TCase {
    const char* Text;
    bool End, Not;
    QStringList Files;
  };
  const TCase cases[] = {
      {"mvhd", false, false, {"a.mp4", "b.mp4", "c.mp4"}},
      {"MVHD", false, false, {}},                       // without "end only" case counts
      {"MVHD", true, false, {"a.mp4", "b.mp4", "c.mp4"}},  // with it case does not
      {"\\mvhd", true, false, {"a.mp4", "b.mp4", "c.mp4"}},
      {"moo", true, false, {}},                          // "moo" ends no path
      {"xyz", false, false, {"a.mp4", "c.mp4"}},
      {"XYZ", false, false, {}},
      {"\xC2\xA9xyz", true, false, {"a.mp4", "c.mp4"}},
      {"\xC2\xA9xyz", true, true, {"b.mp4", "d.jpeg"}},  // a photo never matches
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text + std::string(c.End ? " end" : "") + (c.Not ? " NOT" : ""));
    Child<QLineEdit>("edtSearchText")->setText(QString::fromUtf8(c.Text));
    Child<QCheckBox>("cbMatchOnlyEnd")->setChecked(c.End);
    Child<QCheckBox>("cbNOTMatch")->setChecked(c.Not);
    QTest::keyClick(Child<QLineEdit>("edtSearchText"), Qt::Key_Return);
    EXPECT_EQ(Column(r, 1), c.Files);
  }
  // One row per file for mvhd: id, name, path, distance, box index.
  Child<QLineEdit>("edtSearchText")->setText(QStringLiteral("mvhd"));
  Child<QCheckBox>("cbMatchOnlyEnd")->setChecked(true);
  Child<QCheckBox>("cbNOTMatch")->setChecked(false);
  Child<QToolButton>("btnGoSearch")->click();
  ASSERT_EQ(r.RowCount(), 4);
  EXPECT_EQ(Column(r, 0), QStringList({"0", "1", "2"}));
  EXPECT_EQ(r.Cells(2, 2), QStringLiteral("\\\\moov\\mvhd"));
  EXPECT_EQ(r.Cells(3, 2), QStringLiteral("108"));
  // Root boxes come first in the box list: ftyp, moov, free, mdat, then mvhd.
  EXPECT_EQ(r.Cells(4, 2), QStringLiteral("4"));
  // A click on a result makes its file current and selects its box, also
  // within the file already current.
  auto click = [&](int row) {
    Child<TStringGrid>("stgSearchResults")->setCurrentCell(row - 1, 1);
    emit Child<TStringGrid>("stgSearchResults")->cellClicked(row - 1, 1);
  };
  const int64_t bMvhd = int64_t((*Form->FileList())[1].FindAtomByName("mvhd"));
  click(2);
  ASSERT_EQ(Form->CurrentFile(), &(*Form->FileList())[1]);
  EXPECT_EQ(CurrentNodeText(), QStringLiteral("mvhd"));
  EXPECT_EQ(List().Cells(0, List().currentRow() + 1), QString::number(bMvhd));
  EXPECT_EQ(Hex().BaseOffset(), int64_t((*Form->FileList())[1].Atoms[size_t(bMvhd)].Position));
  Child<QLineEdit>("edtSearchText")->setText(QStringLiteral("moov"));
  Child<QToolButton>("btnGoSearch")->click();
  ASSERT_GE(r.RowCount(), 3);
  Tree()->setCurrentIndex(Top());  // away from mvhd first
  click(2);  // b.mp4's moov, b being current already
  EXPECT_EQ(Form->CurrentFile(), &(*Form->FileList())[1]);
  EXPECT_EQ(CurrentNodeText(), QStringLiteral("moov"));
  // The copyright button appends the sign.
  Child<QLineEdit>("edtSearchText")->setText(QStringLiteral("x"));
  Child<QToolButton>("bntSearchCopyRightSymbol")->click();
  EXPECT_EQ(Child<QLineEdit>("edtSearchText")->text(), QString::fromUtf8("x\xC2\xA9"));
}

TEST_F(BoxTabTest, APhotoShowsTheNoteInsteadOfBoxes) {
  Open();
  TMP4File& photo = Load(std::string(VELTRANO_TEST_DATA) + "/photo_no_exif.jpeg");
  Show(photo);
  EXPECT_FALSE(Child<QWidget>("pnlAtomNotMuchAtomForJPG")->isHidden());
  EXPECT_TRUE(Child<QWidget>("pnlTreeMaster")->isHidden());
  EXPECT_EQ(Tree()->model()->rowCount(), 0);
  Show(Load(kFfmpegMp4));
  EXPECT_TRUE(Child<QWidget>("pnlAtomNotMuchAtomForJPG")->isHidden());
  EXPECT_FALSE(Child<QWidget>("pnlTreeMaster")->isHidden());
  Form->findChild<QAction*>("miCopyTreeView")->trigger();
  EXPECT_FALSE(QApplication::clipboard()->pixmap().isNull());
}

// Each sortable grid's columns by their tags: a number, a date text and a text,
// both ways, through the shared comparison.
TEST_F(BoxTabTest, SortingByNumberDateTextAndTextColumns) {
  Open();
  struct TCase {
    const char* Grid;
    const char* Column;
    int Tag;
    QStringList Cells, Ascending;
  };
  const QStringList numbers = {"10", "9", "100", " 2"}, numbersUp = {" 2", "9", "10", "100"};
  const QStringList dates = {"2021-03-04 12:34:56", "2020-12-31 23:59:59", "2021-03-04 09:00:00"};
  const QStringList datesUp = {"2020-12-31 23:59:59", "2021-03-04 09:00:00", "2021-03-04 12:34:56"};
  const QStringList texts = {"b.mp4", "A.mp4", "c.mp4"}, textsUp = {"A.mp4", "b.mp4", "c.mp4"};
  const TCase cases[] = {
      {"sgDates", "#", 1, numbers, numbersUp},
      {"sgDates", "New Time", 2, dates, datesUp},
      {"sgDates", "File Name", 0, texts, textsUp},
      {"sgDates", "Mut. Offset", 3, {"+1d  +00:00:00", "-06:00:00", "+01:00:00"},
       {"-06:00:00", "+01:00:00", "+1d  +00:00:00"}},
      {"sgGeotag", "#", 1, numbers, numbersUp},
      {"sgGeotag", "File name", 0, texts, textsUp},
      {"sgProcessList", "#", 1, numbers, numbersUp},
      {"sgProcessList", "New Time", 2, dates, datesUp},
      {"sgProcessList", "Destination File Name", 0, texts, textsUp},
      {"SGAtomInfoListT2", "Start", 1, numbers, numbersUp},
      {"SGAtomInfoListT2", "Path + Type", 0, {"\\\\moov\\udta", "\\\\ftyp", "\\\\MDAT"},
       {"\\\\ftyp", "\\\\MDAT", "\\\\moov\\udta"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Grid) + " " + c.Column);
    TStringGrid g;
    g.SetColCount(2);
    g.SetRowCount(static_cast<int>(c.Cells.size()) + 1);
    g.SetCells(1, 0, QString::fromUtf8(c.Column));
    g.SetCellData(1, 0, Qt::UserRole, c.Tag);
    for (int i = 0; i < c.Cells.size(); ++i) {
      g.SetCells(0, i + 1, QString::number(i));
      g.SetCells(1, i + 1, c.Cells[i]);
    }
    Form->BoxesPage()->SortGridByTitleClick(&g, 1);
    EXPECT_EQ(Column(g, 1), c.Ascending);
    Form->BoxesPage()->SortGridByTitleClick(&g, 1);
    QStringList down = c.Ascending;
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(Column(g, 1), down);
    // The rows move whole.
    for (int r = 1; r < g.RowCount(); ++r) EXPECT_EQ(c.Cells[g.Cells(0, r).toInt()], g.Cells(1, r));
  }
}

TEST_F(BoxTabTest, TheBoxListSortsByAClickOnATitle) {
  Open();
  TMP4File& f = Load(kFfmpegMp4);
  Show(f);
  const TListView g = List();
  QHeaderView* h = g.horizontalHeader();
  const int n = g.RowCount() - 1;
  auto sizes = [&] {
    std::vector<long> v;
    for (int r = 1; r <= n; ++r) v.push_back(g.Cells(4, r).toLong());
    return v;
  };
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(4) + 5, h->height() / 2));
  auto up = sizes();
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
  EXPECT_EQ(g.Cells(4, n), QStringLiteral("2809"));  // mdat is the largest box
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(4) + 5, h->height() / 2));
  auto down = sizes();
  EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
  // A row still selects its box after the sort.
  g.setCurrentCell(1, 0);
  g.setCurrentCell(0, 0);
  EXPECT_EQ(Hex().BaseOffset(), 1652);
}
