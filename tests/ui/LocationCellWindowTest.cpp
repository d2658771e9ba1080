// A click on a location cell takes that location into the location editor
// and offers it to the preset list's pop-up item.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "DateFixtures.h"
#include "model/VideoTime.h"
#include "ui/locations/LocationsPage.h"

namespace {
class LocationCellTest : public FixtureWindowTest {};
}  // namespace

TEST_F(LocationCellTest, ClickedLocationGoesIntoTheEditorAndThePopUpItem) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  Child<QToolButton>("TabButton1")->click();
  TStringGrid* g = Child<TStringGrid>("sgGeotag");
  auto* input = Child<QLineEdit>("edtGeoTagInput");
  auto* addToPresets = Child<QAction>("miAddGeotagToPresetList");
  const TLocationsPage& page = *Form->LocationsPage();
  // a_ref gets a typed location, then another one is typed.
  ClickCell(g, 0, RowOf(g, "a_ref.mp4"));
  QTest::keyClicks(input, "52.37,4.89");
  Child<QToolButton>("btnUseSelectedGeotagPreset")->click();
  const QString placed = Cell(g, 2, "a_ref.mp4");
  ASSERT_TRUE(TextToGeotag(placed.toStdString()).Valid) << placed.toStdString();
  input->clear();
  QTest::keyClicks(input, "10,20");
  ASSERT_NEAR(page.EditedLocation().Lat, 10.0, 1e-9);

  ClickCell(g, 2, RowOf(g, "a_ref.mp4"));
  EXPECT_NEAR(page.EditedLocation().Lat, 52.37, 1e-9);
  EXPECT_NEAR(page.EditedLocation().Lon, 4.89, 1e-9);
  EXPECT_EQ(Child<QLineEdit>("edtNewGeotag")->text(), placed);
  EXPECT_TRUE(addToPresets->isEnabled());
  EXPECT_EQ(addToPresets->text(), " Add to Presetlist: " + placed);

  // Left of the location columns the file's own location is taken: b has none.
  ClickCell(g, 1, RowOf(g, "b_later.mp4"));
  EXPECT_FALSE(page.EditedLocation().Valid);
  EXPECT_FALSE(addToPresets->isEnabled());
  EXPECT_EQ(addToPresets->text(), " Add to Presetlist: ");
}

// A place set on several files chosen with the mouse: the grid shows it in
// their rows, keeps them selected and its cursor on the current file, so
// that the next key moves on from there (not from the first row).
TEST_F(LocationCellTest, ThePlaceSetOnSeveralFilesAndTheCursorStaysOnTheCurrentFile) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "20200601_123000.mp4"});
  Child<QToolButton>("TabButton1")->click();
  TStringGrid* g = Child<TStringGrid>("sgGeotag");
  ClickCell(g, 1, 2);
  const QPoint third = g->visualRect(g->model()->index(2, 1)).center();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, third);
  ASSERT_EQ(CurrentName(), QStringLiteral("20200601_110000.mp4"));
  auto* input = Child<QLineEdit>("edtGeoTagInput");
  input->clear();
  QTest::keyClicks(input, "-0.5,-0.5");
  Child<QToolButton>("btnUseSelectedGeotagPreset")->click();
  for (int row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    const bool set = row == 2 || row == 3;
    EXPECT_EQ(g->Cells(2, row), set ? QStringLiteral("-0.500-0.500/") : QStringLiteral("NF"));
    EXPECT_EQ(g->Cells(5, row), set ? QStringLiteral("Y") : QStringLiteral("N"));
    EXPECT_EQ(g->selectionModel()->isSelected(g->model()->index(row - 1, 0)), set);
  }
  EXPECT_EQ(g->currentRow() + 1, 3);
  g->setFocus();
  QTest::keyClick(g, Qt::Key_Down);
  EXPECT_TRUE(QtTestWaitFor([&] { return CurrentName() == QStringLiteral("20200601_123000.mp4"); }))
      << CurrentName().toStdString();
  EXPECT_EQ(g->currentRow() + 1, 4);
}

// The user clicks a file's row, then into the location editor, types a place
// and applies it: the file whose row was clicked gets it.
TEST_F(LocationCellTest, APlaceTypedAfterAClickOnARowGoesToThatRowsFile) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  ASSERT_TRUE(QtTestWaitFor([&] { return DisclaimerShown > 0; }));
  QApplication::setActiveWindow(Form.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Child<QToolButton>("TabButton1")->click();
  TStringGrid* g = Child<TStringGrid>("sgGeotag");
  ClickCell(g, 1, RowOf(g, "b_later.mp4"));
  ASSERT_EQ(CurrentName(), QStringLiteral("b_later.mp4"));
  auto* input = Child<QLineEdit>("edtGeoTagInput");
  QTest::mouseClick(input, Qt::LeftButton);
  ASSERT_TRUE(input->hasFocus());
  input->selectAll();
  QTest::keyClicks(input, "52.37,4.89");
  QTest::mouseClick(Child<QToolButton>("btnUseSelectedGeotagPreset"), Qt::LeftButton);
  const int row = RowOf(g, "b_later.mp4");
  EXPECT_EQ(g->Cells(2, row), QStringLiteral("+52.370+4.890/"));
  EXPECT_EQ(g->Cells(5, row), QStringLiteral("Y"));
  EXPECT_EQ(g->Cells(2, RowOf(g, "a_ref.mp4")), QStringLiteral("NF"));
  ASSERT_NE(Form->CurrentFile(), nullptr);
  EXPECT_TRUE(Form->CurrentFile()->GeotagChanged);
}
