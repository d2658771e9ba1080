// The data-table files in the configuration folder that the window cannot
// use as they are: a file that cannot be read is never saved over; a column
// table whose rows are not the main grid's columns in their order, and a
// table saved as UTF-16, are refused for the built-in one.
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
#include "resources/EmbeddedResources.h"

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

// The built-in column table's lines (each without its CR LF).
QList<QByteArray> BuiltInColumnLines() {
  auto builtIn = EmbeddedResources::Find("tables/SGCOLUMNS.TAB");
  EXPECT_TRUE(builtIn);
  QList<QByteArray> lines = QByteArray(builtIn->data(), qsizetype(builtIn->size())).split('\n');
  for (QByteArray& l : lines) l = l.trimmed();
  while (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

QByteArray Joined(const QList<QByteArray>& lines) {
  QByteArray out;
  for (const QByteArray& l : lines) out += l + "\r\n";
  return out;
}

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
  EXPECT_EQ(MessageLine(), QStringLiteral("The file DELTATPRESETS.TAB could not be read. The list of shift presets "
                                          "starts empty. It is not saved over."));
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

TEST_F(DataTableFilesTest, AColumnTableWhoseRowsAreNotTheColumnsInOrderIsRefused) {
  const QList<QByteArray> builtIn = BuiltInColumnLines();
  ASSERT_EQ(builtIn.size(), 3 + 31);
  QList<QByteArray> swapped = builtIn;  // "File creat" before "File modif"
  swapped.swapItemsAt(3 + 6, 3 + 7);
  QList<QByteArray> doubled = builtIn;  // "Quality" twice: every column after it one to the right
  doubled.insert(3 + 2, builtIn[3 + 2]);
  QList<QByteArray> renumbered = builtIn;  // column 30 named as a column the grid does not have
  renumbered[3 + 30].replace(0, 2, "99");
  QList<QByteArray> shortened = builtIn.mid(0, 3 + 12);  // no location or aspect-ratio columns
  const struct {
    const char* Name;
    QList<QByteArray> Lines;
  } cases[] = {{"swapped", swapped}, {"doubled", doubled}, {"renumbered", renumbered}, {"shortened", shortened}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    WriteFile(QStringLiteral("SGCOLUMNS.TAB"), Joined(c.Lines));
    Open();
    EXPECT_TRUE(MessageLine().startsWith(QStringLiteral("The file SGCOLUMNS.TAB does not hold the table it should.")))
        << MessageLine().toStdString();
    const TStringGrid& g = *Child<TStringGrid>("sgMain");
    EXPECT_EQ(g.ColCount(), 31);
    EXPECT_EQ(g.Cells(2, 0), QStringLiteral("Quality"));
    EXPECT_EQ(g.Cells(6, 0), QStringLiteral("File modif"));
    EXPECT_EQ(g.Cells(7, 0), QStringLiteral("File creat"));
    EXPECT_EQ(g.Cells(30, 0), QStringLiteral("Asp ratio"));
    Close();
  }
}

TEST_F(DataTableFilesTest, ATableSavedAsUtf16IsRefusedForTheBuiltInOne) {
  // As an editor saves "Unicode" text: a byte-order mark and two bytes a character.
  auto utf16 = [](const char* utf8) {
    const QString text = QString::fromUtf8(utf8);
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  };
  const struct {
    const char* File;
    const char* Text;
    const char* Grid;
    int BuiltInRows;
  } cases[] = {
      {"GEOTAGPRESETS.TAB", "Description\tXYZ\r\nHome\t+52.0+005.0/\r\n\"Z\xC3\xBCrich Hbf\"\t+47.378+008.540/\r\n",
       "sgGeotagPresetList", 1 + 28},
      {"NikonNCTGTAGS.TAB", "Family\tTag\t\r\n\t\xC2\xA9nam\t\r\n\"Nikon NCTG tags\"\t\t\r\nNCTG\t17\tFirst\r\n", "SGTags",
       3 + 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    const QByteArray bytes = utf16(c.Text);
    WriteFile(QString::fromLatin1(c.File), bytes);
    Open();
    EXPECT_EQ(MessageLine(), QStringLiteral("The file ") + QString::fromLatin1(c.File) +
                                 QStringLiteral(" does not hold the table it should. Using the built-in table. It was "
                                                "kept as ") +
                                 QString::fromLatin1(c.File) + QStringLiteral(".refused."));
    EXPECT_EQ(Child<TStringGrid>(c.Grid)->RowCount(), c.BuiltInRows);
    EXPECT_EQ(ReadFile(QString::fromLatin1(c.File) + QStringLiteral(".refused")), bytes);
    EXPECT_FALSE(Form->TerminateRequested());
    Close();
  }
}
