// The box tab while its tree is emptied: a load and the removal of the
// current file clear the tree, and a depth change or a click on a search
// result meanwhile (the user's, through the event loop of the load) finds
// no node of the old tree. Under the address sanitizer a node kept past
// its tree is a use of freed memory; in any build the node list must match
// the tree.
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>

#include "WindowFixture.h"
#include "model/MediaFile.h"
#include "support/BoxBuilder.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/widgets/HexView.h"

namespace {

const QString kClip = QStringLiteral(VELTRANO_TEST_DATA "/h264_high_l40_aac_creation_time.mp4");

int NodesUnder(const QModelIndex& node) {
  int n = 1;
  for (int i = 0; i < node.model()->rowCount(node); ++i) n += NodesUnder(node.model()->index(i, 0, node));
  return n;
}

class BoxTabClearingTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ShownWindowTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) ASSERT_TRUE(QFile::copy(kClip, PathOf(name)));
  }

  // The box nodes the window keeps, against the nodes of its tree (the top
  // node "File: ..." has no box).
  void ExpectNodeListMatchesTree(const char* when) {
    SCOPED_TRACE(when);
    int inTree = 0;
    const QAbstractItemModel* tree = Child<QTreeView>("TV")->model();
    for (int i = 0; i < tree->rowCount(); ++i) inTree += NodesUnder(tree->index(i, 0)) - 1;
    EXPECT_EQ(static_cast<int>(Form->BoxesPage()->ShownBoxCount()), inTree);
  }

  // The box tab of a.mp4, "AutoCollapse Free Atom" ticked (the depth change
  // then reads every node), and the search results of "mvhd".
  void ShowBoxesOfTheFirstFile() {
    Form->LoadFiles({PathOf("a.mp4")});
    ASSERT_NE(Form->CurrentFile(), nullptr);
    Form->ShowTab(4);
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->CurrentPage() == 4 && Child<QTreeView>("TV")->model()->rowCount() == 1; }));
    ASSERT_FALSE(Form->BoxesPage()->ShownBoxCount() == 0);
    QTest::mouseClick(Child<QCheckBox>("optcbAutoCollapseFreeAtom"), Qt::LeftButton, {},
                      QPoint(6, Child<QCheckBox>("optcbAutoCollapseFreeAtom")->height() / 2));
    ASSERT_TRUE(Child<QCheckBox>("optcbAutoCollapseFreeAtom")->isChecked());
    Child<QLineEdit>("edtSearchText")->setText(QStringLiteral("mvhd"));
    QTest::mouseClick(Child<QToolButton>("btnGoSearch"), Qt::LeftButton);
    ASSERT_EQ(Child<TStringGrid>("stgSearchResults")->RowCount(), 2);
  }

  // What a user does on the box tab: one step of the depth spin box and a
  // click on the first search result.
  void ChangeDepthAndClickTheResult() {
    QTest::keyClick(Child<QSpinBox>("spinTreeDepth"), Qt::Key_Up);
    TStringGrid* results = Child<TStringGrid>("stgSearchResults");
    if (results->RowCount() < 2) return;
    const QRect cell = results->visualRect(results->model()->index(0, 1));
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, cell.center());
  }

  // Runs `during` at each pass of the event loop that `work` pumps (not
  // nested: a pass that `during` itself pumps is left out).
  void During(const std::function<void()>& work, const std::function<void()>& during) {
    int passes = 0;
    bool inside = false;
    QTimer each;
    QObject::connect(&each, &QTimer::timeout, [&] {
      if (inside) return;
      inside = true;
      ++passes;
      during();
      inside = false;
    });
    each.start(0);
    work();
    each.stop();
    EXPECT_GT(passes, 0) << "the work did not run the event loop";
  }
};

}  // namespace

TEST_F(BoxTabClearingTest, DepthChangeAndSearchClickDuringALoad) {
  ShowBoxesOfTheFirstFile();
  During([&] { Form->LoadFiles({PathOf("b.mp4"), PathOf("c.mp4")}); },
         [&] {
           ExpectNodeListMatchesTree("the tree emptied by the load");
           ChangeDepthAndClickTheResult();
         });
  ASSERT_EQ(Form->FileList()->Count(), 3u);
  ExpectNodeListMatchesTree("after the load");
  ChangeDepthAndClickTheResult();
  ExpectNodeListMatchesTree("after the load, a depth change and a click");
  EXPECT_EQ(Child<QTreeView>("TV")->model()->rowCount(), 1);
}

// A file of many boxes: ftyp, then a moov of `groups` boxes of nine empty boxes each.
void WriteManyBoxes(const QString& path, int groups) {
  TBoxBuilder b;
  b.Box("ftyp", [](auto& f) { f.Chars("isom").BE32(0x200); }).Box("moov", [&](auto& moov) {
    for (int g = 0; g < groups; ++g)
      moov.Box("grpx", [](auto& group) {
        for (int i = 0; i < 9; ++i) group.Box("item");
      });
  });
  ASSERT_TRUE(b.WriteFile(path.toStdString()));
}

// The window answers while a file of many boxes is read, and what the user
// does on the box tab meanwhile finds the views whole.
TEST_F(BoxTabClearingTest, TheWindowAnswersWhileAFileOfManyBoxesLoads) {
  ShowBoxesOfTheFirstFile();
  WriteManyBoxes(PathOf("many.mp4"), 20000);  // 200,002 boxes
  int withinTheFile = 0;  // passes of the event loop before the file is in the list
  During([&] { Form->LoadFiles({PathOf("many.mp4")}); },
         [&] {
           if (Form->FileList()->Count() == 1) ++withinTheFile;
           ExpectNodeListMatchesTree("while the file loads");
           ChangeDepthAndClickTheResult();
         });
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  // A few passes come before the file is read (the views follow the list's
  // change); reading 200,002 boxes takes 0.1 s or more, with a pass at least
  // every few thousand boxes.
  EXPECT_GE(withinTheFile, 12);
  ExpectNodeListMatchesTree("after the load");
}

TEST_F(BoxTabClearingTest, DepthChangeAndSearchClickAfterTheCurrentFileIsRemoved) {
  ShowBoxesOfTheFirstFile();
  Form->LoadFiles({PathOf("b.mp4")});
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  Form->SetCurrentFile(0);
  ASSERT_EQ(Form->CurrentFile(), Form->FileList()->Get(0));
  // Delete on the selected row of the dates grid, as the user removes a file.
  TStringGrid* d = Child<TStringGrid>("sgDates");
  During(
      [&] {
        d->setFocus();
        d->setCurrentCell(0, 0);
        d->selectRow(0);
        QTest::keyClick(d, Qt::Key_Delete);
      },
      [&] {
        ExpectNodeListMatchesTree("while the current file is removed");
        ChangeDepthAndClickTheResult();
      });
  ASSERT_EQ(Form->FileList()->Count(), 1u);
  ExpectNodeListMatchesTree("after the removal");
  ChangeDepthAndClickTheResult();
  // And with no file left: the rest removed in the main grid, which the box page shows.
  TStringGrid* m = Child<TStringGrid>("sgMain");
  m->setFocus();
  QTest::keyClick(m, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(m, Qt::Key_Delete);
  ASSERT_EQ(Form->FileList()->Count(), 0u);
  ExpectNodeListMatchesTree("every file removed");
  EXPECT_EQ(Child<QTreeView>("TV")->model()->rowCount(), 0);
  ChangeDepthAndClickTheResult();
}

// A video that leaves the list while another page is shown and another file
// is current (deleted on disk, dropped by the watch): the box views let go
// of it with the list, and the box tab shown again holds the current file.
TEST_F(BoxTabClearingTest, TheBoxViewsLetGoOfAFileDroppedWhileAnotherPageIsShown) {
  ShowBoxesOfTheFirstFile();
  Form->LoadFiles({PathOf("b.mp4")});
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  QTest::mouseClick(Child<QToolButton>("TabButton0"), Qt::LeftButton);
  ASSERT_EQ(Form->CurrentPage(), 0);
  auto* dates = Child<TStringGrid>("sgDates");
  int rowOfB = -1;
  for (int r = 1; r < dates->RowCount(); ++r)
    if (dates->RowID(r) == 1) rowOfB = r;
  ASSERT_GT(rowOfB, 0);
  const QRect cell = dates->visualRect(dates->model()->index(rowOfB - 1, 1));
  QTest::mouseClick(dates->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(Form->CurrentFile(), Form->FileList()->Get(1));
  auto* tree = Child<QTreeView>("TV");
  ASSERT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("File: a.mp4"));
  ASSERT_TRUE(QFile::remove(PathOf("a.mp4")));
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FileList()->Count() == 1; }, 5000));
  EXPECT_EQ(tree->model()->rowCount(), 0) << "the box tree still holds the dropped a.mp4";
  ExpectNodeListMatchesTree("after the drop");
  QTest::mouseClick(Child<QToolButton>("TabButton4"), Qt::LeftButton);
  ASSERT_EQ(tree->model()->rowCount(), 1);
  EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("File: b.mp4"));
  ExpectNodeListMatchesTree("on the box tab again");
}

// The watch's tick that comes due while the box tab fills for a file just
// clicked (the fill lets the queue run once) and drops that file, deleted
// on disk meanwhile: the tab then shows no box of it, and nothing reads it.
TEST_F(BoxTabClearingTest, AFileDroppedByTheWatchWhileItsBoxesFillIsNotShown) {
  ShowBoxesOfTheFirstFile();
  Form->LoadFiles({PathOf("b.mp4")});
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  ASSERT_EQ(Form->CurrentPage(), 4);
  auto* files = Child<TStringGrid>("sgMain");
  ASSERT_TRUE(files->isVisible());
  int rowOfB = -1;
  for (int r = 1; r < files->RowCount(); ++r)
    if (files->RowID(r) == 1) rowOfB = r;
  ASSERT_GT(rowOfB, 0);
  ASSERT_TRUE(QFile::remove(PathOf("b.mp4")));
  // The tick is due at the next pass of the event loop: the one of the fill.
  ASSERT_TRUE(QMetaObject::invokeMethod(Child<QTimer>("ttCheckDeletedFiles"), "timeout", Qt::QueuedConnection));
  const QRect cell = files->visualRect(files->model()->index(rowOfB - 1, 1));
  QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(Form->FileList()->Count(), 1u);
  auto* tree = Child<QTreeView>("TV");
  for (int i = 0; i < tree->model()->rowCount(); ++i)
    EXPECT_NE(tree->model()->index(i, 0).data().toString(), QStringLiteral("File: b.mp4"));
  ExpectNodeListMatchesTree("after the drop");
  QTest::keyClick(Child<QSpinBox>("spinTreeDepth"), Qt::Key_Up);
  ExpectNodeListMatchesTree("after a depth change");
}

// The current file removed by the user (Delete on its row) while the box tab
// shows one of its boxes with the caret inside: every view of the tab lets go
// of it, the caret's offset too, and none shows anything of it afterwards.
TEST_F(BoxTabClearingTest, EveryViewOfTheTabLetsGoOfTheRemovedCurrentFile) {
  ShowBoxesOfTheFirstFile();
  auto* tree = Child<QTreeView>("TV");
  QModelIndex mvhd;
  for (const QModelIndex& moov : tree->model()->match(tree->model()->index(0, 0, tree->model()->index(0, 0)),
                                                      Qt::DisplayRole, QStringLiteral("moov")))
    mvhd = tree->model()->match(tree->model()->index(0, 0, moov), Qt::DisplayRole, QStringLiteral("mvhd")).value(0);
  ASSERT_TRUE(mvhd.isValid());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(mvhd).center());
  auto* hex = Child<THexView>("MPHex");
  ASSERT_EQ(hex->Data().size(), 108);
  // A click on the hex pair of byte 12 (the gutter "0x0028" and two blanks, then half a character).
  const int cw = hex->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  const int rh = hex->fontMetrics().height();
  QTest::mouseClick(hex->viewport(), Qt::LeftButton, {}, QPoint(8 * cw + cw / 2 + 12 * 3 * cw + cw, rh / 2));
  ASSERT_EQ(hex->CaretPosition(), 12);
  ASSERT_EQ(Child<QLineEdit>("edtOffset")->text(), QStringLiteral("12"));

  TStringGrid* files = Child<TStringGrid>("sgMain");
  files->setFocus();
  files->setCurrentCell(0, 1);
  files->selectRow(0);
  QTest::keyClick(files, Qt::Key_Delete);
  ASSERT_EQ(Form->FileList()->Count(), 0u);
  ASSERT_EQ(Form->CurrentFile(), nullptr);
  EXPECT_EQ(tree->model()->rowCount(), 0);
  EXPECT_EQ(Child<QTableView>("SGAtomInfoListT2")->model()->rowCount(), 0);
  EXPECT_EQ(Child<TStringGrid>("SG_AtomSpecific")->RowCount(), 1);
  EXPECT_TRUE(hex->Data().isEmpty());
  EXPECT_TRUE(Child<THexView>("MPHexSub")->Data().isEmpty());
  EXPECT_EQ(Child<QLineEdit>("edtOffset")->text(), QString()) << "the caret's offset in the removed file's box";
  TStringGrid* values = Child<TStringGrid>("SGInterpretedValues");
  for (int r = 1; r < values->RowCount(); ++r)
    for (int c = 1; c < values->ColCount(); ++c) EXPECT_EQ(values->Cells(c, r), QString()) << r << " " << c;
  EXPECT_EQ(Child<TStringGrid>("stgSearchResults")->RowCount(), 1);
}
