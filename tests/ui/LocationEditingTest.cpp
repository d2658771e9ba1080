// The location tab in the window: typing, apply, put back, clear, the Ctrl
// header and the presets.
#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "WindowFixture.h"
#include "model/MediaFile.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

class LocationEditingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Open();
  }
  // Files with ids 0.. shown as rows of sgGeotag.
  TMP4File& AddFile() {
    auto f = std::make_unique<TMP4File>();
    f->FileName = "/nowhere/f" + std::to_string(Form->FFileList->Count()) + ".mp4";
    f->FileID = static_cast<int32_t>(Form->FFileList->Count());
    TMP4File& file = Form->FFileList->Add(std::move(f));
    TStringGrid* g = Form->sgGeotag;
    if (g->RowCount() == 0) {
      g->SetColCount(3);
      g->SetRowCount(1);
    }
    const int row = g->RowCount();
    g->InsertRowAt(row);
    g->SetCells(0, row, QString::number(file.FileID));
    return file;
  }
  void SelectRows(std::initializer_list<int> rows) {
    Form->sgGeotag->clearSelection();
    for (int row : rows)
      Form->sgGeotag->selectionModel()->select(Form->sgGeotag->model()->index(row - 1, 0), QItemSelectionModel::Select);
  }
  void Type(const QString& text) {
    Form->edtGeoTagInput->clear();
    QTest::keyClicks(Form->edtGeoTagInput, text);
  }
  static TGeotag Location(const char* iso) { return TextToGeotag(iso); }
  QString PresetFile() const { return QString::fromLatin1(ReadFile(QStringLiteral("GEOTAGPRESETS.TAB"))); }
};

TEST_F(LocationEditingTest, TypedLocationIsShownAndAppliedToTheSelectedRows) {
  TMP4File& a = AddFile();
  TMP4File& b = AddFile();
  TMP4File& c = AddFile();
  Type(QStringLiteral("52.37,4.89"));
  ASSERT_TRUE(Form->FGeotag.Valid);
  EXPECT_EQ(Form->edtNewGeotag->text().toStdString(), GeotagToISO6709(Form->FGeotag, false));
  EXPECT_EQ(Form->edtGeoTagInput->text(), QStringLiteral("52.37,4.89"));  // the typed text stays
  SelectRows({1, 3});
  Form->btnUseSelectedGeotagPreset->click();
  for (TMP4File* f : {&a, &c}) {
    EXPECT_TRUE(f->Geotag.Valid);
    EXPECT_NEAR(f->Geotag.Lat, 52.37, 1e-9);
    EXPECT_EQ(f->Geotag.Origin, 3);
    EXPECT_TRUE(f->HasGeotag);
    EXPECT_TRUE(f->GeotagChanged);
  }
  EXPECT_FALSE(b.Geotag.Valid);
  EXPECT_FALSE(b.GeotagChanged);
  // A trailing comma reads as longitude 0.
  Type(QStringLiteral("52.37,"));
  EXPECT_TRUE(Form->FGeotag.Valid);
  EXPECT_EQ(Form->FGeotag.Lon, 0.0);
}

TEST_F(LocationEditingTest, AnInvalidLocationIsNeverApplied) {
  TMP4File& a = AddFile();
  a.Geotag = Location("+48.85800+002.29400/");
  a.HasGeotag = true;
  Type(QStringLiteral("52.37,4.89"));
  Form->edtGeoTagInput->setText(QStringLiteral("abc,4"));
  Form->edtGeoTagInputKeyUp();
  EXPECT_EQ(Form->edtNewGeotag->text(), QStringLiteral("Cannot convert to float values, sorry.."));
  EXPECT_TRUE(Form->FGeotag.Valid);  // the previous one stays
  Type(QStringLiteral("95,4"));    // parses, out of range
  EXPECT_FALSE(Form->FGeotag.Valid);
  SelectRows({1});
  Form->btnUseSelectedGeotagPreset->click();
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
  EXPECT_NEAR(a.Geotag.Lat, 48.858, 1e-9);
  EXPECT_FALSE(a.GeotagChanged);
  // Nor opened on the web map.
  Child<QPlainTextEdit>("memWarning")->clear();
  Form->btnOpenInGoogleMaps->click();
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
}

TEST_F(LocationEditingTest, ClearAndPutBackTheAutomaticChoice) {
  TMP4File& with = AddFile();
  TMP4File& without = AddFile();
  with.GeotagTub.Chosen = Location("+48.85800+002.29400/");
  with.Geotag = Location("+10.00000+010.00000/");
  with.HasGeotag = true;
  SelectRows({1, 2});
  Form->btnClearSelectedGeotags->click();
  EXPECT_FALSE(with.Geotag.Valid);
  EXPECT_FALSE(with.HasGeotag);
  EXPECT_TRUE(with.GeotagChanged);
  EXPECT_FALSE(without.GeotagChanged);  // nothing to clear
  Form->btnUseAutoSelectedGeotag->click();
  EXPECT_TRUE(with.Geotag.Valid);
  EXPECT_NEAR(with.Geotag.Lat, 48.858, 1e-9);
  EXPECT_TRUE(with.HasGeotag);
  EXPECT_FALSE(with.GeotagChanged);
  EXPECT_FALSE(without.Geotag.Valid);  // no automatic choice: left as it is
  EXPECT_FALSE(without.HasGeotag);
}

TEST_F(LocationEditingTest, LocationHeaderWorksOnlyWithCtrl) {
  TMP4File& a = AddFile();
  *a.GeotagTub.Source(22) = Location("+01.00000+002.00000/");
  Form->sgMain->SetColCount(24);
  Form->sgMain->SetRowCount(1);
  Form->FGeotagSourceHeader->Update();
  ASSERT_GT(Form->FGeotagSourceHeader->BoxCount(), 22);
  SelectRows({1});
  QCheckBox* box = Form->FGeotagSourceHeader->Box(22);
  Form->FGeotagSourceHeader->CheckBoxClick(box);  // no Ctrl
  ASSERT_FALSE(Messages(Dialogs::TKind::Info).empty());
  EXPECT_TRUE(Messages(Dialogs::TKind::Info).back().startsWith(QStringLiteral("You hardly ever need the Geotag checkboxes.")));
  EXPECT_FALSE(a.GeotagChanged);
  Form->FGeotagSourceHeader->SetChecked(22);
  Form->OnGeotagCheckBoxHeaderChange();  // what a Ctrl-click leads to
  EXPECT_TRUE(a.GeotagChanged);
  EXPECT_NEAR(a.Geotag.Lat, 1.0, 1e-9);
}

TEST_F(LocationEditingTest, PresetsAddPickRenameDeleteAndAreSaved) {
  const int rowsBefore = Form->sgGeotagPresetList->RowCount();
  Type(QStringLiteral("52.37,4.89"));
  const QString iso = Form->edtNewGeotag->text();
  Form->btnAddToGeotagPresetList->click();
  ASSERT_EQ(Form->sgGeotagPresetList->RowCount(), rowsBefore + 1);
  EXPECT_EQ(Form->sgGeotagPresetList->Cells(0, 1), QStringLiteral("...give your Preset a name..."));
  EXPECT_EQ(Form->sgGeotagPresetList->Cells(1, 1), iso);
  EXPECT_TRUE(PresetFile().contains(QStringLiteral("\t") + iso + QStringLiteral("\r\n")));
  // Picked: the editor takes the preset's location.
  Form->edtGeoTagInput->clear();
  Form->FGeotag = TGeotag{};
  Form->sgGeotagPresetListSelectCell(0, 1);
  EXPECT_TRUE(Form->FGeotag.Valid);
  EXPECT_EQ(Form->edtNewGeotag->text(), iso);
  // Renamed: kept over a restart.
  Form->sgGeotagPresetList->SetCells(0, 1, QStringLiteral("Amsterdam"));
  Form->sgGeotagPresetListEditingDone();
  Close();
  Open();
  EXPECT_EQ(Form->sgGeotagPresetList->Cells(0, 1), QStringLiteral("Amsterdam"));
  // Deleted.
  Form->sgGeotagPresetList->setCurrentCell(0, 0);
  Form->misgGeotagPresetListDeleteRow->trigger();
  EXPECT_EQ(Form->sgGeotagPresetList->RowCount(), rowsBefore);
  EXPECT_FALSE(PresetFile().contains(QStringLiteral("Amsterdam")));
  // An invalid text is not added.
  Form->edtNewGeotag->setText(QStringLiteral("nothing"));
  Form->btnAddToGeotagPresetList->click();
  EXPECT_EQ(Form->sgGeotagPresetList->RowCount(), rowsBefore);
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
  EXPECT_EQ(Form->edtNewGeotag->text(), QStringLiteral("Sorry, it was not valid"));
}

TEST_F(LocationEditingTest, GridCellToPresetThroughThePopUpMenu) {
  AddFile();
  Form->sgGeotag->SetCells(2, 1, QStringLiteral("+48.85800+002.29400/"));
  const QString savedBefore = PresetFile();
  TGeotag g = Form->ReadGeotagCell(2, 1);
  ASSERT_TRUE(g.Valid);
  EXPECT_TRUE(Form->miAddGeotagToPresetList->isEnabled());
  EXPECT_EQ(Form->miAddGeotagToPresetList->text(),
            QStringLiteral(" Add to Presetlist: ") + QString::fromStdString(GeotagToISO6709(g, false)));
  Form->miAddGeotagToPresetList->trigger();
  EXPECT_EQ(Form->sgGeotagPresetList->Cells(1, 1).toStdString(), GeotagToISO6709(g, false));
  EXPECT_EQ(PresetFile(), savedBefore);  // saved with the next edit, not now
  Form->sgGeotag->SetCells(2, 1, QStringLiteral("N/F"));
  EXPECT_FALSE(Form->ReadGeotagCell(2, 1).Valid);
  EXPECT_FALSE(Form->miAddGeotagToPresetList->isEnabled());
  EXPECT_EQ(Form->miAddGeotagToPresetList->text(), QStringLiteral(" Add to Presetlist: "));
}

}  // namespace
