// A click on a result of the box search over all loaded files: its file
// becomes current and the box of the clicked row is the one selected in the
// tree, the list and the hex view, also when the event loop that the click
// runs removes another file's results above the clicked row meanwhile.
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "WindowFixture.h"
#include "model/MediaFile.h"
#include "support/BoxBuilder.h"
#include "ui/widgets/HexView.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

const QString kClip = QStringLiteral(VELTRANO_TEST_DATA "/h264_high_l40_aac_creation_time.mp4");

class BoxSearchResultClickTest : public ShownWindowTest {};

}  // namespace

// a.mp4 (id 0, current) has many boxes on the path "moov", z.mp4 (id 1) two.
// With the results sorted by "#" from high to low, z's rows stand above a's.
// z is deleted on disk and the watch's tick comes due at the click's first
// pass of the event loop: z's rows leave the grid while the click runs, and
// the box shown is still the one of the row clicked.
TEST_F(BoxSearchResultClickTest, TheClickedRowsBoxIsShownWhenRowsAboveItLeaveMeanwhile) {
  ASSERT_TRUE(QFile::copy(kClip, PathOf("a.mp4")));
  const auto small = TBoxBuilder()
                         .Box("ftyp", [](auto& b) { b.Chars("isom").BE32(0x200).Chars("isom"); })
                         .Box("moov", [](auto& b) { b.Mvhd(0, 100, 100, 1000, 1000); })
                         .Box("mdat", [](auto& b) { b.Zeros(8); })
                         .Bytes();
  ASSERT_TRUE(TBoxBuilder().Raw(small).WriteFile(PathOf("z.mp4").toStdString()));
  Form->LoadFiles({PathOf("a.mp4"), PathOf("z.mp4")});
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  ASSERT_EQ(Form->CurrentFile(), Form->FileList()->Get(0));
  QTest::mouseClick(Child<QToolButton>("TabButton4"), Qt::LeftButton);
  ASSERT_EQ(Form->CurrentPage(), 4);

  QTest::keyClicks(Child<QLineEdit>("edtSearchText"), QStringLiteral("moov"));
  QTest::mouseClick(Child<QToolButton>("btnGoSearch"), Qt::LeftButton);
  TStringGrid* results = Child<TStringGrid>("stgSearchResults");
  ClickTitle(results, 0);
  ClickTitle(results, 0);  // the second click turns the order: z first
  ASSERT_EQ(results->Cells(1, 1), QStringLiteral("z.mp4"));
  ASSERT_EQ(results->Cells(1, 2), QStringLiteral("z.mp4"));
  ASSERT_EQ(results->Cells(1, 3), QStringLiteral("a.mp4"));
  ASSERT_GT(results->RowCount(), 6);
  // Row 3: a.mp4's first result, not its box 0 (which a fill of the tab
  // selects), and not the box of the row that moves up into its place.
  const int64_t atom = results->Cells(4, 3).toLongLong();
  const QString path = results->Cells(2, 3);
  ASSERT_GT(atom, 0);
  ASSERT_NE(results->Cells(4, 5).toLongLong(), atom);

  ASSERT_TRUE(QFile::remove(PathOf("z.mp4")));
  ASSERT_TRUE(QMetaObject::invokeMethod(Child<QTimer>("ttCheckDeletedFiles"), "timeout", Qt::QueuedConnection));
  results->scrollTo(results->model()->index(2, 1));
  ClickCell(results, 1, 3);
  ASSERT_EQ(Form->FileList()->Count(), 1u) << "the watch dropped z.mp4";
  ASSERT_EQ(Form->CurrentFile(), Form->FileList()->Get(0));
  const TMP4File& a = *Form->CurrentFile();

  auto* tree = Child<QTreeView>("TV");
  EXPECT_EQ(tree->currentIndex().data(Qt::UserRole).toLongLong(), atom) << path.toStdString();
  auto* list = Child<QTableView>("SGAtomInfoListT2");
  EXPECT_EQ(list->model()->index(list->currentIndex().row(), 0).data().toString(), QString::number(atom));
  EXPECT_EQ(list->model()->index(list->currentIndex().row(), 1).data().toString(), path);
  EXPECT_EQ(Child<THexView>("MPHex")->BaseOffset(), a.Atoms[static_cast<size_t>(atom)].Position);
}
