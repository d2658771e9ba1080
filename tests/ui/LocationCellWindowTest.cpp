// A click on a location cell takes that location into the location editor
// and offers it to the preset list's pop-up item.
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "DateFixtures.h"
#include "model/VideoTime.h"

namespace {
class LocationCellTest : public FixtureWindowTest {};
}  // namespace

TEST_F(LocationCellTest, ClickedLocationGoesIntoTheEditorAndThePopUpItem) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  Form->TabButton1->click();
  TStringGrid* g = Form->sgGeotag;
  // a_ref gets a typed location, then another one is typed.
  ClickCell(g, 0, RowOf(g, "a_ref.mp4"));
  QTest::keyClicks(Form->edtGeoTagInput, "52.37,4.89");
  Form->btnUseSelectedGeotagPreset->click();
  const QString placed = Cell(g, 2, "a_ref.mp4");
  ASSERT_TRUE(TextToGeotag(placed.toStdString()).Valid) << placed.toStdString();
  Form->edtGeoTagInput->clear();
  QTest::keyClicks(Form->edtGeoTagInput, "10,20");
  ASSERT_NEAR(Form->FGeotag.Lat, 10.0, 1e-9);

  ClickCell(g, 2, RowOf(g, "a_ref.mp4"));
  EXPECT_NEAR(Form->FGeotag.Lat, 52.37, 1e-9);
  EXPECT_NEAR(Form->FGeotag.Lon, 4.89, 1e-9);
  EXPECT_EQ(Form->edtNewGeotag->text(), placed);
  EXPECT_TRUE(Form->miAddGeotagToPresetList->isEnabled());
  EXPECT_EQ(Form->miAddGeotagToPresetList->text(), " Add to Presetlist: " + placed);

  // Left of the location columns the file's own location is taken: b has none.
  ClickCell(g, 1, RowOf(g, "b_later.mp4"));
  EXPECT_FALSE(Form->FGeotag.Valid);
  EXPECT_FALSE(Form->miAddGeotagToPresetList->isEnabled());
  EXPECT_EQ(Form->miAddGeotagToPresetList->text(), " Add to Presetlist: ");
}
