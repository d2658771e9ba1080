// A file the preview cannot show is said on the message line, whatever its
// name holds: only the library's own start can tell that VLC is missing.
#include <QTest>

#include "PreviewFixtures.h"
#include "WindowFixture.h"
#include "ui/viewer/Preview.h"
#include "ui/viewer/VideoPreview.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

// A photo's EXIF without its picture: SOI, the APP segments of the photo,
// then EOI. The file loads (its tags are there) and does not decode.
QByteArray PhotoWithoutPicture(const QByteArray& jpeg) {
  QByteArray out = jpeg.left(2);
  qsizetype at = 2;
  while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF && (uchar(jpeg[at + 1]) & 0xF0) == 0xE0) {
    const qsizetype length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
    out += jpeg.mid(at, 2 + length);
    at += 2 + length;
  }
  return out + QByteArray("\xFF\xD9", 2);
}

class PreviewUnplayableFileTest : public WindowTest {};

TEST_F(PreviewUnplayableFileTest, ANameWithNotFoundLeavesThePreviewOn) {
  QFile source(QStringLiteral(VELTRANO_TEST_DATA "/photo_canon_40d_100x68.jpg"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QString broken = QStringLiteral("Lost and not found/IMG 0001.jpg");
  WriteFile(broken, PhotoWithoutPicture(source.readAll()));
  ASSERT_TRUE(MakeClip(PathOf(QStringLiteral("clip.mp4")).toStdString(), 320, 240, 2));
  OpenShownAt(1280, 800);
  if (HasFatalFailure()) return;
  if (!Form->Preview()->VlcAvailable()) GTEST_SKIP() << "no libVLC on this machine";
  Requests.clear();
  Form->LoadFiles({PathOf(QStringLiteral("clip.mp4")), PathOf(broken)});
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  auto* player = Child<TVideoPreview>("vlcPlayer");
  ASSERT_TRUE(QtTestWaitFor([&] { return !player->Frame().isNull(); }, 15000));  // the clip's preview

  // A click on the photo's row: it does not decode.
  auto* grid = Child<TStringGrid>("sgMain");
  const QRect cell = grid->visualRect(grid->model()->index(1, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  ASSERT_EQ(Form->CurrentFile()->FileName, PathOf(broken).toStdString());
  EXPECT_TRUE(QtTestWaitFor([&] { return MessageLine().contains(QStringLiteral("could not play")); }, 5000))
      << MessageLine().toStdString();
  EXPECT_TRUE(MessageLine().contains(PathOf(broken))) << MessageLine().toStdString();
  for (const auto& r : Requests) EXPECT_FALSE(r.Text.contains(QStringLiteral("VLC library"))) << "the notice";
  EXPECT_TRUE(Form->Preview()->VlcAvailable());

  // The clip's preview comes back when it is current again.
  const QRect first = grid->visualRect(grid->model()->index(0, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
  ASSERT_EQ(Form->CurrentFile()->FileName, PathOf(QStringLiteral("clip.mp4")).toStdString());
  EXPECT_TRUE(QtTestWaitFor([&] { return player->Frame().size() == QSize(320, 240); }, 15000));
}

}  // namespace
