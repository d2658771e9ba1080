// The window's own file copy (the backup of the location presets) goes
// through the durable commit: the bytes stand under the new name only when
// every step passed; a failed flush, rename or folder sync fails the copy
// with its message and leaves nothing under the name; a file of that name is
// never replaced.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <string>

#include "platform/DurableFile.h"
#include "ui/shell/MainWindowFolders.h"

namespace {

TDurableStep gStep = TDurableStep::Flush;
int FailStep(TDurableStep step, const std::string&) { return step == gStep ? EIO : 0; }

QByteArray Read(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

class CopyFileBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    source_ = dir_.filePath(QStringLiteral("GEOTAGPRESETS.TAB"));
    QFile f(source_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kBytes);
  }
  void TearDown() override { SetDurableFaultHook(nullptr); }
  // The names in the folder but the source.
  QStringList Others() const {
    QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll(QStringLiteral("GEOTAGPRESETS.TAB"));
    return names;
  }
  static inline const QByteArray kBytes = QByteArray("Name\tLat\tLon\r\nHome\t52.37\t4.89\r\n", 32);
  QTemporaryDir dir_;
  QString source_;
};

TEST_F(CopyFileBytesTest, CopiesTheBytesDurably) {
  const QString target = dir_.filePath(QStringLiteral("20261215_230000_GEOTAGPRESETS.TAB"));
  QString why;
  ASSERT_TRUE(CopyFileBytes(source_, target, &why)) << why.toStdString();
  EXPECT_EQ(Read(target), kBytes);
  EXPECT_EQ(Others(), QStringList{QStringLiteral("20261215_230000_GEOTAGPRESETS.TAB")});  // no temporary left
}

TEST_F(CopyFileBytesTest, AFailedStepFailsTheCopyWithItsMessage) {
  struct Case {
    TDurableStep Step;
    const char* Message;
  };
  const Case cases[] = {{TDurableStep::Flush, "cannot flush the copy of "},
                        {TDurableStep::Rename, "cannot rename the copy to its destination name "},
                        {TDurableStep::FolderSync, "cannot sync the folder of "}};
  const QString target = dir_.filePath(QStringLiteral("backup.TAB"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    gStep = c.Step;
    SetDurableFaultHook(&FailStep);
    QString why;
    EXPECT_FALSE(CopyFileBytes(source_, target, &why));
    SetDurableFaultHook(nullptr);
    EXPECT_EQ(why.toStdString(), c.Message + target.toStdString() + ": Input/output error");
    EXPECT_EQ(Others(), QStringList{});  // nothing under the name, no temporary
  }
}

TEST_F(CopyFileBytesTest, NeverReplacesAFileAndReportsAMissingSource) {
  const QString target = dir_.filePath(QStringLiteral("backup.TAB"));
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("older");
  }
  QString why;
  EXPECT_FALSE(CopyFileBytes(source_, target, &why));
  EXPECT_EQ(why.toStdString(), target.toStdString() + " exists already");
  EXPECT_EQ(Read(target), QByteArray("older"));
  const QString missing = dir_.filePath(QStringLiteral("none.TAB"));
  EXPECT_FALSE(CopyFileBytes(missing, dir_.filePath(QStringLiteral("other.TAB")), &why));
  EXPECT_EQ(why.toStdString(), "cannot read " + missing.toStdString());
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("other.TAB"))));
}

}  // namespace
