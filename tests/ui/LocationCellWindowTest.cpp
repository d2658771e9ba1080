// A click on a location cell takes that location into the location editor
// and offers it to the preset list's pop-up item.
#include <QAction>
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
