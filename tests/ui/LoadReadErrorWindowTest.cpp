// A file that cannot be read while the window loads it (an I/O error in the
// middle of its boxes) is left out and named in the message line; the window
// stays up and the other files load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringList>

#include <atomic>
#include <cerrno>

#include "WindowFixture.h"
#include "model/MediaFile.h"
#include "platform/WholeReadWrite.h"

namespace {

std::atomic<ino_t> gFailInode{0};

int FailPastBoxHeaders(int fd, int64_t offset, size_t count) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_ino != gFailInode.load()) return 0;
  return offset + int64_t(count) > 64 ? EIO : 0;
}

class LoadReadErrorWindowTest : public WindowTest {};

TEST_F(LoadReadErrorWindowTest, TheFileIsNamedAndTheOthersLoad) {
  Open();
  const QString data = QStringLiteral(VELTRANO_TEST_DATA "/");
  QStringList names;
  for (const char* n : {"a.mp4", "pulled.mp4", "c.jpg"}) {
    const QString from =
        data + (QString::fromLatin1(n).endsWith(".jpg") ? "photo_gps_portrait.jpg" : "h264_aac.mp4");
    ASSERT_TRUE(QFile::copy(from, PathOf(QString::fromLatin1(n))));
    names << PathOf(QString::fromLatin1(n));
  }
  struct stat st {};
  ASSERT_EQ(::stat(PathOf("pulled.mp4").toLocal8Bit().constData(), &st), 0);
  gFailInode = st.st_ino;
  SetReadFaultHook(&FailPastBoxHeaders);
  Form->LoadFiles(names);
  SetReadFaultHook(nullptr);

  ASSERT_NE(Form->FileList(), nullptr);
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  EXPECT_EQ((*Form->FileList())[0].FileName, PathOf("a.mp4").toStdString());
  EXPECT_EQ((*Form->FileList())[1].FileName, PathOf("c.jpg").toStdString());
  EXPECT_TRUE(MessageLine().contains(PathOf("pulled.mp4"))) << MessageLine().toStdString();
  EXPECT_TRUE(MessageLine().contains(QStringLiteral("Input/output error"))) << MessageLine().toStdString();
}

}  // namespace

namespace {

// Only a file-type box and a metadata box: it loads, but holds nothing a copy is made of.
TEST_F(LoadReadErrorWindowTest, AFileWithoutMoovAndMdatIsSaidAtLoad) {
  Open();
  std::string bytes("\0\0\0\x14" "ftypisom\0\0\0\x01" "isom", 20);
  std::string meta(5938 - 20, '\0');
  meta.replace(0, 8, std::string("\0\0\x17\x1E" "meta", 8));
  bytes += meta;
  ASSERT_EQ(bytes.size(), 5938u);
  QFile out(PathOf("sparse.mp4"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  ASSERT_EQ(out.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
  out.close();
  const QString data = QStringLiteral(VELTRANO_TEST_DATA "/");
  ASSERT_TRUE(QFile::copy(data + "h264_aac.mp4", PathOf("whole.mp4")));
  Form->LoadFiles({PathOf("sparse.mp4"), PathOf("whole.mp4")});
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  EXPECT_TRUE(MessageLine().startsWith(QStringLiteral("Loaded, but no copy can be written")))
      << MessageLine().toStdString();
  EXPECT_TRUE(MessageLine().contains(QStringLiteral("sparse.mp4")));
  EXPECT_FALSE(MessageLine().contains(QStringLiteral("whole.mp4")));
}

}  // namespace
