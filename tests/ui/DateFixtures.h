#pragma once
// The small videos the build makes, shared by the window tests.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTest>
#include <QString>

#include <string>

#include "WindowFixture.h"
#include "model/MediaFile.h"
#include "ui/widgets/StringGridAdapter.h"

// The videos, made by the build (tests/support/MakeTestVideos.cmake): two
// with a movie-header time seven months apart, two whose names hold a
// date-time, one without any header time. Tests copy them into their folder.
inline QString FixtureFolder() { return QStringLiteral(VELTRANO_TEST_VIDEOS "/"); }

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
    Form->findChild<QAction*>("optmiDatesSeparators")->setChecked(true);
    Form->show();
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  }
  int RowOf(TStringGrid* g, const QString& name) {
    for (int r = 1; r < g->RowCount(); ++r)
      if (g->Cells(1, r) == name) return r;
    return -1;
  }
  QString Cell(TStringGrid* g, int col, const QString& name) { return g->Cells(col, RowOf(g, name)); }
  // The names in the selected rows of a grid, top to bottom.
  static QStringList SelectedNames(TStringGrid* g) {
    QStringList names;
    for (int r : g->SelectedRows()) names << g->Cells(1, r);
    return names;
  }
  // The check box over a column of the main grid that makes it the time source
  // (the one shown, when a rebuild of the boxes leaves an old one to be freed).
  QCheckBox* TimeSourceBox(int column) const {
    QCheckBox* found = nullptr;
    for (QCheckBox* b : Child<QWidget>("pnlSGCheckBoxes1")
                            ->findChildren<QCheckBox*>(QStringLiteral("CheckBoxHeader%1").arg(column)))
      if (!found || b->isVisible()) found = b;
    return found;
  }
  // Scrolls the main grid to a time-source column until its box shows, and clicks it.
  void TickTimeSource(int column) {
    TStringGrid* m = Child<TStringGrid>("sgMain");
    ASSERT_TRUE(QtTestWaitFor([&] {
      m->scrollTo(m->model()->index(0, column));
      QCheckBox* b = TimeSourceBox(column);
      return b && b->isVisible();
    }));
    QTest::mouseClick(TimeSourceBox(column), Qt::LeftButton);
  }
  QString CurrentName() const {
    return Form->CurrentFile() ? QFileInfo(QString::fromStdString(Form->CurrentFile()->FileName)).fileName() : QString();
  }
};
