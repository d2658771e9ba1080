// The data-table files in the configuration folder that the window cannot
// use as they are: a file that cannot be read is never saved over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <cerrno>

#include "DateFixtures.h"
#include "platform/WholeReadWrite.h"

namespace {

std::atomic<ino_t> gFailInode{0};

// An I/O error on every read of one file.
int FailReadsOfOneFile(int fd, int64_t, size_t) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_ino == gFailInode.load() ? EIO : 0;
}

class DataTableFilesTest : public FixtureWindowTest {
 protected:
  void TearDown() override {
    SetReadFaultHook(nullptr);
    FixtureWindowTest::TearDown();
  }
};

}  // namespace

TEST_F(DataTableFilesTest, AShiftPresetFileThatCannotBeReadIsNotSavedOver) {
  const QByteArray presets =
      "Remark/name\tDelta T\tRoot\tTrak\tdT\tdTZ\r\n\"Summer trip\"\t+1h\tMVHD\t3\t0.0416666\t1\r\n";
  WriteFile(QStringLiteral("DELTATPRESETS.TAB"), presets);
  struct stat st {};
  ASSERT_EQ(::stat(PathOf(QStringLiteral("DELTATPRESETS.TAB")).toLocal8Bit().constData(), &st), 0);
  gFailInode = st.st_ino;
  SetReadFaultHook(&FailReadsOfOneFile);
  OpenShown();
  SetReadFaultHook(nullptr);
  EXPECT_EQ(MessageLine(), QStringLiteral("The file DELTATPRESETS.TAB could not be read. Using the built-in table. "
                                          "It is not saved over."));
  EXPECT_EQ(Child<TStringGrid>("sgDeltaTPresetList")->RowCount(), 1);

  // A new preset, named as offered.
  Load({"a_ref.mp4", "b_later.mp4"});
  Requests.clear();
  Child<QToolButton>("btnAddToPresetList")->click();
  auto* editor = Child<TStringGrid>("sgDeltaTPresetList")->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();

  EXPECT_EQ(ReadFile(QStringLiteral("DELTATPRESETS.TAB")), presets) << "the presets in the file are kept";
  const auto messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), QStringLiteral("Sorry, I could not write DeltaT file..."));
  EXPECT_EQ(Child<TStringGrid>("sgDeltaTPresetList")->RowCount(), 2) << "the new preset stays for the run";
}
