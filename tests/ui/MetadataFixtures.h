#pragma once
// The metadata tab's window tests: a shown window that loads copies of the
// test data files, picks keys, types values and writes copies, and the
// peers (exiftool, ffprobe) that read the copies back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <string>

#include "WindowFixture.h"
#include "model/CopyOrder.h"
#include "model/MP4Writing_Main.h"
#include "model/MediaFile.h"
#include "support/CommandOutput.h"
#include "ui/widgets/StringGridAdapter.h"

inline bool HaveExiftool() { return !CommandOutput("exiftool -ver 2>/dev/null").empty(); }
inline bool HaveFfprobe() { return !CommandOutput("ffprobe -version 2>/dev/null").empty(); }

// One tag of a file as exiftool reads it (-s3: the value only), without the line end.
inline std::string Exif(const QString& file, const std::string& tag) {
  std::string out = CommandOutput("exiftool -a -s3 -" + tag + " '" + file.toStdString() + "' 2>/dev/null");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// One format tag of a file as ffprobe reads it, without the line end; "(none)" when it has none.
inline std::string Probe(const QString& file, const std::string& tag) {
  std::string out = CommandOutput("ffprobe -v error -show_entries format_tags='" + tag +
                               "' -of default=noprint_wrappers=1 '" + file.toStdString() + "' 2>/dev/null");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  const std::string key = "TAG:" + tag + "=";
  return out.rfind(key, 0) == 0 ? out.substr(key.size()) : "(none)";
}

inline QString DataFile(const char* name) { return QStringLiteral(VELTRANO_TEST_DATA "/") + QLatin1String(name); }

inline int EntryOf(QComboBox* combo, const QString& caption) { return combo->findText(caption, Qt::MatchExactly); }


class MetadataTabTest : public WindowTest {
 protected:
  void Start() {
    OnDisclaimer = [](TForm2& form) { form.optrbDisclaimerAgreed->click(); };
    Open();
    Form->show();
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  }
  // Loads a copy of the file (in a folder of its own, under its own name) as
  // the open dialog's choice, makes it current and shows the metadata tab.
  // A copy per load: the list takes a name only once.
  TMP4File* Load(const QString& fileName) {
    const QString copy = PathOf(QStringLiteral("load%1/").arg(++FLoads)) + QFileInfo(fileName).fileName();
    QDir().mkpath(QFileInfo(copy).path());
    EXPECT_TRUE(QFile::copy(fileName, copy)) << fileName.toStdString();
    const size_t before = Form->FileList()->Count();
    Form->LoadFiles({copy});
    EXPECT_EQ(Form->FileList()->Count(), before + 1) << fileName.toStdString();
    if (Form->FileList()->Count() != before + 1) return nullptr;
    TMP4File* f = Form->FileList()->Get(before);
    Form->SetCurrentFile(f->FileID);
    Form->ShowTab(2);
    return f;
  }
  void Pick(QComboBox* combo, const QString& caption) {
    const int e = EntryOf(combo, caption);
    ASSERT_GE(e, 0) << caption.toStdString();
    combo->setCurrentIndex(e);
    emit combo->activated(e);
  }
  // Types a text into a value cell through the grid's own editor.
  void EditValue(TStringGrid* grid, int row, const QString& text) {
    grid->setCurrentCell(row - 1, 2);
    const QModelIndex item = grid->model()->index(row - 1, 2);
    ASSERT_TRUE(item.flags() & Qt::ItemIsEditable);
    ASSERT_NE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    grid->edit(item);
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(text);  // keyClicks cannot type non-ASCII characters
    QTest::keyClick(editor, Qt::Key_Return);
    QtTestWaitFor([&] { return grid->findChild<QLineEdit*>() == nullptr || !editor->isVisible(); }, 1000);
  }
  int RowOfKey(TStringGrid* grid, const QString& key) {
    for (int r = 1; r < grid->RowCount(); ++r)
      if (grid->Cells(1, r) == key) return r;
    return -1;
  }
  QString WriteCopy(TMP4File* file, const QString& name) {
    file->DestName = PathOf(name).toStdString();
    EXPECT_TRUE(WriteAndValidateMP4Copy(TakeCopyOrder(*file), ReadWriteOptions()));
    return PathOf(name);
  }

 private:
  int FLoads = 0;
};
