// The boxes page at the window's common sizes: every column of the value
// interpretation shows its whole text, whatever the bytes at the caret, and
// the box list can be made taller by its splitter and keeps that height at
// the next start.
#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "WindowFixture.h"
#include "model/MediaFile.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/widgets/HexView.h"

namespace {

const QString kClip = QStringLiteral(VELTRANO_TEST_DATA "/h264_high_l40_aac_creation_time.mp4");

class BoxPageLayoutTest : public WindowTest {
 protected:
  // The window shown at a size, the clip loaded and the boxes tab clicked.
  void ShowBoxesAt(int width, int height) {
    if (!Form) Open();
    Form->show();
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }, 10000));
    Form->resize(width, height);
    if (!QFile::exists(PathOf("clip.mp4"))) {
      ASSERT_TRUE(QFile::copy(kClip, PathOf("clip.mp4")));
    }
    if (Form->FileList()->Count() == 0) Form->LoadFiles({PathOf("clip.mp4")});
    ASSERT_NE(Form->CurrentFile(), nullptr);
    Child<QToolButton>("TabButton4")->click();
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->CurrentPage() == 4; }));
    QTest::qWait(50);
    ASSERT_EQ(Form->size(), QSize(width, height));
  }

  // Drags the splitter handle below the box list by dy pixels, as the user does.
  void DragBelowTheList(int dy) {
    auto* splitter = qobject_cast<QSplitter*>(Child<QWidget>("Panel114")->parentWidget());
    ASSERT_NE(splitter, nullptr);
    QWidget* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint to = from + QPoint(0, dy);
    auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
      QMouseEvent e(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(handle, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCoreApplication::processEvents();
  }
};

}  // namespace

TEST_F(BoxPageLayoutTest, EveryInterpretationColumnShowsItsWholeTextAt1280And1600) {
  // Bytes whose texts are the longest of their kinds: the 64-bit extremes,
  // doubles and singles with large exponents, a late box time.
  const QByteArray patterns[] = {
      QByteArray("\x80\x00\x00\x00\x00\x00\x00\x80", 8), QByteArray(8, '\xFF'),
      QByteArray("\xFF\xEF\xFF\xFF\xFF\xFF\xEF\xFF", 8), QByteArray("\xFE\xFF\x7F\xFF\xFF\x7F\xFF\xFE", 8),
      QByteArray("\xFF\xFF\xFF\xFE\x00\x00\x00\x01", 8),
      // A negative single between 1E-5 and 1E-4: fixed notation with four
      // zeros and 15 digits, the longest text of all ("-0.0000123456793517107").
      QByteArray("\x4A\x20\x4F\xB7\x00\x00\x00\x00", 8)};
  for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    ShowBoxesAt(size.width(), size.height());
    TStringGrid* g = Child<TStringGrid>("SGInterpretedValues");
    THexView* hex = Child<THexView>("MPHex");
    ASSERT_EQ(g->ColCount(), 5);
    const QRegion shown = g->viewport()->visibleRegion();
    const int margin = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    for (int c = 0; c < g->ColCount(); ++c) {
      SCOPED_TRACE(g->Cells(c, 0).toStdString());
      const QRect column(g->columnViewportPosition(c), 0, g->columnWidth(c), g->viewport()->height());
      EXPECT_TRUE((QRegion(column) - shown).isEmpty())
          << "the column lies outside what the window shows: " << column.x() << "+" << column.width() << " of "
          << shown.boundingRect().x() << "+" << shown.boundingRect().width() << " grid " << g->width() << " max "
          << g->maximumWidth() << " values " << Child<QWidget>("pnlAtomValues")->width() << " page "
          << Form->BoxesPage()->width() << " tree " << Child<QWidget>("pnlTreeMaster")->width();
    }
    for (const QByteArray& bytes : patterns) {
      hex->SetData(bytes + QByteArray(24, '\0'));
      hex->SetCaret(0);
      for (int c = 0; c < g->ColCount(); ++c)
        for (int r = 1; r < g->RowCount(); ++r) {
          const QString text = g->Cells(c, r);
          EXPECT_LE(g->fontMetrics().horizontalAdvance(text) + margin, g->columnWidth(c))
              << "row " << r << " " << text.toStdString() << " does not fit its column";
        }
    }
  }
}

TEST_F(BoxPageLayoutTest, TheBoxListCanBeMadeTallerAndKeepsItsHeight) {
  ShowBoxesAt(1280, 800);
  auto* list = Child<QTableView>("SGAtomInfoListT2");
  const int before = list->height();
  DragBelowTheList(150);
  const int after = list->height();
  EXPECT_GE(after, before + 100);
  const int rowHeight = list->rowHeight(0);
  ASSERT_GT(rowHeight, 0);
  EXPECT_GE(list->viewport()->height() / rowHeight, 12);

  // Closed and opened again at the same size: the list is as high as the
  // user left it (to within half a row: the window is laid out anew).
  Form->close();
  Close();
  ShowBoxesAt(1280, 800);
  ASSERT_TRUE(QtTestWaitFor(
      [&] { return std::abs(Child<QTableView>("SGAtomInfoListT2")->height() - after) <= rowHeight / 2; }))
      << Child<QTableView>("SGAtomInfoListT2")->height() << " against " << after;
}

// Edit > "Copy Treeview to Clipboard": a picture of the tree panel with its
// title and depth bar, down to the tree's last row; the search bar and the
// search results below the tree are not the tree and stay out of it.
TEST_F(BoxPageLayoutTest, TheTreePictureHoldsTheTitleTheDepthBarAndTheTreeOnly) {
  ShowBoxesAt(1280, 800);
  QWidget* panel = Child<QWidget>("pnlTreeMaster");
  QWidget* tree = Child<QWidget>("TV");
  QApplication::clipboard()->clear();
  Form->findChild<QAction*>("miCopyTreeView")->trigger();
  const QPixmap picture = QApplication::clipboard()->pixmap();
  ASSERT_FALSE(picture.isNull());
  const qreal ratio = picture.devicePixelRatio();
  const QSize size(qRound(picture.width() / ratio), qRound(picture.height() / ratio));
  const QRect inside = panel->contentsRect();
  const QPoint treeBottom = tree->mapTo(panel, QPoint(0, tree->height()));
  EXPECT_EQ(size, QSize(inside.width(), treeBottom.y() - inside.top()));
  EXPECT_GT(Child<QWidget>("edtSearchText")->mapTo(panel, QPoint(0, 0)).y(), size.height() + inside.top() - 1);
}
