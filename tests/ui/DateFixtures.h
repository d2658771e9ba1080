#pragma once
// Small videos made with ffmpeg once per test run, shared by the window tests.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include "WindowFixture.h"
#include "model/MyTypes.h"
#include "ui/StringGridAdapter.h"

// The videos, made once per test run: two with a movie-header time seven
// months apart, two whose names hold a date-time, one without any header time.
inline const QString& FixtureFolder() {
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    struct { const char* name; const char* time; } files[] = {
        {"a_ref.mp4", "2020-06-01T10:00:00Z"}, {"b_later.mp4", "2021-01-01T10:00:00Z"},
        {"20200601_110000.mp4", nullptr},      {"20200601_123000.mp4", nullptr},
        {"nohead.mp4", nullptr}};
    for (const auto& f : files) {
      std::string cmd = "ffmpeg -v error -y -f lavfi -i color=c=black:s=32x32:d=0.1 -c:v mpeg4 ";
      if (f.time) cmd += std::string("-metadata creation_time=") + f.time + " ";
      cmd += "'" + (dir.path() + "/" + f.name).toStdString() + "'";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
  }
  static const QString path = dir.path() + QLatin1Char('/');
  return path;
}


// A shown window that loads copies of the fixtures.
class FixtureWindowTest : public WindowTest {
 protected:
  // Copies fixtures into the test's folder and loads them in that order.
  void Load(const QStringList& names) {
    QStringList paths;
    for (const QString& n : names) {
      const QString from = n.endsWith(".jpg") ? QStringLiteral(VELTRANO_TEST_DATA "/") + n : FixtureFolder() + n;
      QFile::copy(from, PathOf(n));
      paths << PathOf(n);
    }
    Form->LoadFiles(paths);
  }
  void OpenShown() {
    Open();
    Form->optmiDatesSeparators->setChecked(true);
    Form->show();
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  }
  int RowOf(TStringGrid* g, const QString& name) {
    for (int r = 1; r < g->RowCount(); ++r)
      if (g->Cells(1, r) == name) return r;
    return -1;
  }
  QString Cell(TStringGrid* g, int col, const QString& name) { return g->Cells(col, RowOf(g, name)); }
  // A click on a cell (grid row 1 is the first row under the titles).
  static void ClickCell(TStringGrid* g, int col, int row) {
    const QRect r = g->visualItemRect(g->item(row - 1, col));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
  }
  static void ClickTitle(TStringGrid* g, int col) {
    QHeaderView* h = g->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
  }
  QString CurrentName() const {
    return Form->FCurrentFile ? QFileInfo(QString::fromStdString(Form->FCurrentFile->FileName)).fileName() : QString();
  }
};
