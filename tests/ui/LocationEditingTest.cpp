// The location tab in the window: typing, apply, put back, clear, the Ctrl
// header and the presets.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <stdexcept>
#include <vector>

#include "WindowFixture.h"
#include "model/MediaFile.h"
#include "ui/locations/LocationsPage.h"
#include "ui/widgets/StringGridAdapter.h"

// Takes the addresses the window asks the desktop to open.
class TUrlCatcher : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> Urls;
 public slots:
  void Open(const QUrl& url) { Urls.push_back(url); }
};

namespace {

class LocationEditingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Open();
    Form->ShowTab(1);  // the location page, where sgGeotag and its editing are
  }
  TStringGrid* Grid() const { return Child<TStringGrid>("sgGeotag"); }
  TStringGrid* Presets() const { return Child<TStringGrid>("sgGeotagPresetList"); }
  QLineEdit* Input() const { return Child<QLineEdit>("edtGeoTagInput"); }
  QLineEdit* Shown() const { return Child<QLineEdit>("edtNewGeotag"); }
  void Click(const char* button) const { Child<QToolButton>(button)->click(); }
  QAction* CellToPresets() const { return Child<QAction>("miAddGeotagToPresetList"); }
  const TGeotag& Edited() const { return Form->LocationsPage()->EditedLocation(); }
  // Files with ids 0.. shown as rows of sgGeotag: copies of a video without a
  // location, loaded as the open dialog's choice. They stand on disk: the
  // deleted-file watch would remove others from the list while the test runs
  // the event loop.
  TMP4File& AddFile() {
    const size_t before = Form->FileList()->Count();
    const QString name = PathOf(QStringLiteral("f%1.mp4").arg(before));
    if (!QFile::copy(QStringLiteral(VELTRANO_TEST_DATA "/h264_aac.mp4"), name)) throw std::runtime_error("no copy");
    Form->LoadFiles({name});
    if (Form->FileList()->Count() != before + 1) throw std::runtime_error("not loaded");
    TMP4File& file = (*Form->FileList())[before];
    if (Grid()->Cells(0, Grid()->RowCount() - 1) != QString::number(file.FileID)) throw std::runtime_error("no row");
    return file;
  }
  void SelectRows(std::initializer_list<int> rows) {
    TStringGrid* g = Grid();
    g->clearSelection();
    for (int row : rows) g->selectionModel()->select(g->model()->index(row - 1, 0), QItemSelectionModel::Select);
  }
  void Type(const QString& text) {
    Input()->clear();
    QTest::keyClicks(Input(), text);
  }
  // The whole text at once, as a paste puts it in.
  void Paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    Input()->selectAll();
    QTest::keyClick(Input(), Qt::Key_V, Qt::ControlModifier);
  }
  // A right-click on a cell of the location grid: its pop-up menu opens (and is closed again).
  void RightClickCell(int col, int row) {
    TStringGrid* g = Grid();
    const QPoint at = g->visualRect(g->model()->index(row - 1, col)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, g->viewport()->mapToGlobal(at));
    QApplication::sendEvent(g->viewport(), &event);
    Child<QMenu>("sgChangedGeotagPopupMenu")->hide();
  }
  QCheckBox* SourceBox(int column) const {
    return Child<QWidget>("pnlSGCheckBoxes2")->findChild<QCheckBox*>(QStringLiteral("CheckBoxHeader%1").arg(column));
  }
  // The window on screen with the location tab shown, for clicks on its controls.
  void ShowLocationTab() {
    Form->show();
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
    Child<QToolButton>("TabButton1")->click();
  }
  static TGeotag Location(const char* iso) { return TextToGeotag(iso); }
  QString PresetFile() const { return QString::fromLatin1(ReadFile(QStringLiteral("GEOTAGPRESETS.TAB"))); }
};

TEST_F(LocationEditingTest, TypedLocationIsShownAndAppliedToTheSelectedRows) {
  TMP4File& a = AddFile();
  TMP4File& b = AddFile();
  TMP4File& c = AddFile();
  Type(QStringLiteral("52.37,4.89"));
  ASSERT_TRUE(Edited().Valid);
  EXPECT_EQ(Shown()->text().toStdString(), GeotagToISO6709(Edited(), false));
  EXPECT_EQ(Input()->text(), QStringLiteral("52.37,4.89"));  // the typed text stays
  SelectRows({1, 3});
  Click("btnUseSelectedGeotagPreset");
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
  EXPECT_TRUE(Edited().Valid);
  EXPECT_EQ(Edited().Lon, 0.0);
}

TEST_F(LocationEditingTest, AnInvalidLocationIsNeverApplied) {
  TMP4File& a = AddFile();
  a.Geotag = Location("+48.85800+002.29400/");
  a.HasGeotag = true;
  SelectRows({1});
  // Nothing typed yet: nothing to apply (not latitude and longitude 0).
  Click("btnUseSelectedGeotagPreset");
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
  EXPECT_FALSE(a.GeotagChanged);
  // Nor once the typed text is gone again.
  Type(QStringLiteral("1"));
  QTest::keyClick(Input(), Qt::Key_Backspace);
  ASSERT_EQ(Input()->text(), QString());
  EXPECT_EQ(Shown()->text(), QStringLiteral("NF"));
  Child<QPlainTextEdit>("memWarning")->clear();
  Click("btnUseSelectedGeotagPreset");
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
  EXPECT_FALSE(a.GeotagChanged);
  // A text that does not convert leaves nothing to apply: not the location
  // typed before it, which the editor no longer shows.
  Type(QStringLiteral("52.37,4.89"));
  Paste(QStringLiteral("abc,4"));
  ASSERT_EQ(Input()->text(), QStringLiteral("abc,4"));
  EXPECT_EQ(Shown()->text(), QStringLiteral("Cannot convert to float values, sorry.."));
  EXPECT_FALSE(Edited().Valid);
  Click("btnUseSelectedGeotagPreset");
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
  EXPECT_NEAR(a.Geotag.Lat, 48.858, 1e-9);
  EXPECT_FALSE(a.GeotagChanged);
  // Key by key: the last key spoils the text, the location read a key before is not applied.
  Child<QPlainTextEdit>("memWarning")->clear();
  Type(QStringLiteral("52.37,4.89x"));
  EXPECT_EQ(Shown()->text(), QStringLiteral("Cannot convert to float values, sorry.."));
  Click("btnUseSelectedGeotagPreset");
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
  EXPECT_FALSE(a.GeotagChanged);
  // Texts whose numbers would be read as others: decimal commas (four
  // numbers), a blank inside a number, an exponent, comma-free text that is
  // not ISO 6709 (its bad part would read as 0).
  for (const char* typed : {"52,37, 4,89", "52,3 4,8", "5e1,4", "+48.85abc+2.29/"}) {
    SCOPED_TRACE(typed);
    Child<QPlainTextEdit>("memWarning")->clear();
    Type(QString::fromLatin1(typed));
    EXPECT_FALSE(Edited().Valid) << GeotagToISO6709(Edited(), false);
    Click("btnUseSelectedGeotagPreset");
    EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
    EXPECT_FALSE(a.GeotagChanged);
  }
  Type(QStringLiteral("95,4"));  // parses, out of range
  EXPECT_FALSE(Edited().Valid);
  EXPECT_EQ(Shown()->text(), QStringLiteral("Lat out range"));
  Child<QPlainTextEdit>("memWarning")->clear();
  Click("btnUseSelectedGeotagPreset");
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
  EXPECT_NEAR(a.Geotag.Lat, 48.858, 1e-9);
  EXPECT_FALSE(a.GeotagChanged);
  // Decimal degrees with four digits before the point are no minutes.
  Type(QStringLiteral("45,1000"));
  EXPECT_EQ(Shown()->text(), QStringLiteral("; Lon out range"));
  // Nor an altitude that a photo's GPS tags cannot hold.
  Type(QStringLiteral("52.37,4.89,99999999999"));
  EXPECT_EQ(Shown()->text(), QStringLiteral("Alt out range"));
  Child<QPlainTextEdit>("memWarning")->clear();
  Click("btnUseSelectedGeotagPreset");
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
  EXPECT_FALSE(a.GeotagChanged);
  // Nor opened on the web map.
  Child<QPlainTextEdit>("memWarning")->clear();
  Click("btnOpenInGoogleMaps");
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
}

TEST_F(LocationEditingTest, ClearAndPutBackTheAutomaticChoice) {
  TMP4File& with = AddFile();
  TMP4File& without = AddFile();
  with.GeotagTub.Chosen = Location("+48.85800+002.29400/");
  with.Geotag = Location("+10.00000+010.00000/");
  with.HasGeotag = true;
  SelectRows({1, 2});
  Click("btnClearSelectedGeotags");
  EXPECT_FALSE(with.Geotag.Valid);
  EXPECT_FALSE(with.HasGeotag);
  EXPECT_TRUE(with.GeotagChanged);
  EXPECT_FALSE(without.GeotagChanged);  // nothing to clear
  Click("btnUseAutoSelectedGeotag");
  EXPECT_TRUE(with.Geotag.Valid);
  EXPECT_NEAR(with.Geotag.Lat, 48.858, 1e-9);
  EXPECT_TRUE(with.HasGeotag);
  EXPECT_FALSE(with.GeotagChanged);
  EXPECT_FALSE(without.Geotag.Valid);  // no automatic choice: left as it is
  EXPECT_FALSE(without.HasGeotag);
}

TEST_F(LocationEditingTest, LocationHeaderWorksOnlyWithCtrl) {
  ShowLocationTab();
  TMP4File& a = AddFile();
  *a.GeotagTub.Source(kPlaceAppleIso6709) = Location("+01.00000+002.00000/");
  Form->LocationsPage()->UpdateSourceBoxes();
  // The boxes are placed over their columns from the event loop.
  ASSERT_TRUE(QtTestWaitFor([&] { return SourceBox(22) && SourceBox(22)->isVisible(); }));
  SelectRows({1});
  QTest::mouseClick(SourceBox(22), Qt::LeftButton);  // no Ctrl
  ASSERT_FALSE(Messages(Dialogs::TKind::Info).empty());
  EXPECT_TRUE(Messages(Dialogs::TKind::Info).back().startsWith(QStringLiteral("You hardly ever need the Geotag checkboxes.")));
  EXPECT_FALSE(SourceBox(22)->isChecked());
  EXPECT_FALSE(a.GeotagChanged);
  QTest::mouseClick(SourceBox(22), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_TRUE(SourceBox(22)->isChecked());
  EXPECT_TRUE(a.GeotagChanged);
  EXPECT_NEAR(a.Geotag.Lat, 1.0, 1e-9);
}

TEST_F(LocationEditingTest, PresetsAddPickRenameDeleteAndAreSaved) {
  ShowLocationTab();
  const int rowsBefore = Presets()->RowCount();
  Type(QStringLiteral("52.37,4.89"));
  const QString iso = Shown()->text();
  Click("btnAddToGeotagPresetList");
  ASSERT_EQ(Presets()->RowCount(), rowsBefore + 1);
  EXPECT_EQ(Presets()->Cells(0, 1), QStringLiteral("...give your Preset a name..."));
  EXPECT_EQ(Presets()->Cells(1, 1), iso);
  EXPECT_TRUE(PresetFile().contains(QStringLiteral("\t") + iso + QStringLiteral("\r\n")));
  // Picked: the editor takes the preset's location.
  Type(QStringLiteral("10,20"));
  ClickCell(Presets(), 0, 1);
  EXPECT_TRUE(Edited().Valid);
  EXPECT_NEAR(Edited().Lat, 52.37, 1e-9);
  EXPECT_EQ(Shown()->text(), iso);
  // Renamed in place: kept over a restart.
  Presets()->edit(Presets()->model()->index(0, 0));
  auto* editor = Presets()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Amsterdam"));
  QTest::keyClick(editor, Qt::Key_Return);  // committed from the event loop
  EXPECT_TRUE(QtTestWaitFor([&] { return Presets()->Cells(0, 1) == QStringLiteral("Amsterdam"); }));
  Close();
  Open();
  EXPECT_EQ(Presets()->Cells(0, 1), QStringLiteral("Amsterdam"));
  // Deleted.
  Presets()->setCurrentCell(0, 0);
  Child<QAction>("misgGeotagPresetListDeleteRow")->trigger();
  EXPECT_EQ(Presets()->RowCount(), rowsBefore);
  EXPECT_FALSE(PresetFile().contains(QStringLiteral("Amsterdam")));
  // An invalid text is not added.
  Shown()->setText(QStringLiteral("nothing"));
  Click("btnAddToGeotagPresetList");
  EXPECT_EQ(Presets()->RowCount(), rowsBefore);
  EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
  EXPECT_EQ(Shown()->text(), QStringLiteral("Sorry, it was not valid"));
}

// The editor takes a preset only when the user picks one (a click, or the
// keys that move to another preset), not when the list gets the focus and
// its cursor goes to its first row, nor when a deletion moves the cursor.
TEST_F(LocationEditingTest, OnlyAPickedPresetReplacesTheEditorsLocation) {
  ShowLocationTab();
  // Keys go to the main window, not to the disclaimer shown at this first start.
  ASSERT_TRUE(QtTestWaitFor([&] {
    Form->activateWindow();
    return QApplication::activeWindow() == Form.get();
  }));
  const int rowsBefore = Presets()->RowCount();
  ASSERT_GE(rowsBefore, 4);
  Input()->setFocus(Qt::TabFocusReason);
  Type(QStringLiteral("52.37,4.89"));
  // Tab through the page, the preset list included.
  bool passed = false;
  for (int i = 0; i < 20 && !passed; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    passed = QApplication::focusWidget() == Presets();
  }
  ASSERT_TRUE(passed);
  QTest::keyClick(Presets(), Qt::Key_Tab);
  EXPECT_NEAR(Edited().Lat, 52.37, 1e-9);
  EXPECT_EQ(Shown()->text().toStdString(), GeotagToISO6709(Edited(), false));
  // Picked by a click, then by the arrow key.
  ClickCell(Presets(), 0, 2);
  const TGeotag second = Location(Presets()->Cells(1, 2).toUtf8().constData());
  EXPECT_NEAR(Edited().Lat, second.Lat, 1e-9);
  QTest::keyClick(Presets(), Qt::Key_Down);
  const TGeotag third = Location(Presets()->Cells(1, 3).toUtf8().constData());
  EXPECT_NEAR(Edited().Lat, third.Lat, 1e-9);
  // The same preset clicked again after a typed location: taken again.
  Type(QStringLiteral("10,20"));
  ClickCell(Presets(), 1, 3);
  EXPECT_NEAR(Edited().Lat, third.Lat, 1e-9);
  // A deletion moves the cursor to the next preset; the typed location stays.
  Type(QStringLiteral("13,14"));
  Child<QAction>("misgGeotagPresetListDeleteRow")->trigger();
  ASSERT_EQ(Presets()->RowCount(), rowsBefore - 1);
  EXPECT_TRUE(Edited().Valid);
  EXPECT_NEAR(Edited().Lat, 13.0, 1e-9);
  EXPECT_NEAR(Edited().Lon, 14.0, 1e-9);
  EXPECT_EQ(Shown()->text().toStdString(), GeotagToISO6709(Edited(), false));
  // So is an added one, which moves the cursor down a row.
  Click("btnAddToGeotagPresetList");
  ASSERT_EQ(Presets()->RowCount(), rowsBefore);
  EXPECT_NEAR(Edited().Lat, 13.0, 1e-9);
}

// A description pasted with a TAB, a line break, quotes and characters
// beyond Windows-1252 stays one cell: the file quotes it, a restart reads it back.
TEST_F(LocationEditingTest, ADescriptionWithTabsAndLineBreaksIsKeptOverARestart) {
  const int rows = Presets()->RowCount();
  const QString name = QString::fromUtf8("Ams\tter\r\ndam \"q\" \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  Presets()->edit(Presets()->model()->index(0, 0));
  auto* editor = Presets()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QApplication::clipboard()->setText(name);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(QtTestWaitFor([&] { return Presets()->Cells(0, 1) == name; })) << Presets()->Cells(0, 1).toStdString();
  const QString location = Presets()->Cells(1, 1);
  Close();
  Open();
  EXPECT_EQ(Presets()->RowCount(), rows);
  EXPECT_EQ(Presets()->Cells(0, 1), name);
  EXPECT_EQ(Presets()->Cells(1, 1), location);
}

// A preset file edited by hand: its locations are checked when applied, as
// typed ones are, and read as typed ISO 6709 text is: a text with a part
// that does not read (which would count as 0) or with commas is not taken,
// and one in degrees and minutes keeps its position to five decimals.
TEST_F(LocationEditingTest, AHandEditedPresetIsCheckedBeforeItIsApplied) {
  Close();
  WriteFile(QStringLiteral("GEOTAGPRESETS.TAB"),
            "Description\tXYZ\r\nHigh\t+1.5+2.5+99999999999/\r\nNonsense\tsomewhere\r\n"
            "Typo\t+48.8x58+2.29/\r\nCommas\t+52.37,+4.89/\r\n"
            "Fine\t+1.5+2.5+12/\r\nMinutes\t+4851.50-00217.67/\r\n");
  Open();
  Form->ShowTab(1);
  TMP4File& a = AddFile();
  ASSERT_EQ(Presets()->RowCount(), 7);
  SelectRows({1});
  for (int row : {1, 2, 3, 4}) {
    SCOPED_TRACE(row);
    Child<QPlainTextEdit>("memWarning")->clear();
    ClickCell(Presets(), 0, row);
    EXPECT_FALSE(Edited().Valid) << Shown()->text().toStdString();
    SelectRows({1});
    Click("btnUseSelectedGeotagPreset");
    EXPECT_EQ(MessageLine(), QStringLiteral("Sorry, no valid location data.."));
    EXPECT_FALSE(a.GeotagChanged);
  }
  ClickCell(Presets(), 0, 5);
  SelectRows({1});
  Click("btnUseSelectedGeotagPreset");
  EXPECT_TRUE(a.GeotagChanged);
  EXPECT_NEAR(a.Geotag.Alt, 12.0, 1e-9);
  ClickCell(Presets(), 0, 6);
  EXPECT_EQ(Shown()->text(), QStringLiteral("+48.85833-2.29450/"));
  SelectRows({1});
  Click("btnUseSelectedGeotagPreset");
  EXPECT_EQ(Grid()->Cells(2, 1), QStringLiteral("+48.85833-2.29450/"));
}

// The map opens the place of the editor's location, its numbers in plain decimals.
TEST_F(LocationEditingTest, TheMapOpensThePlaceOfTheEditorsLocation) {
  TUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
  Type(QStringLiteral("0.00001,-0.0001"));
  Click("btnOpenInGoogleMaps");
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(catcher.Urls.size(), 1u);
  EXPECT_EQ(catcher.Urls[0].toString(),
            QStringLiteral("https://www.google.com/maps/place/0.00001,-0.0001/@0.00001,-0.0001,12z"));
}

TEST_F(LocationEditingTest, GridCellToPresetThroughThePopUpMenu) {
  AddFile();
  Grid()->SetCells(2, 1, QStringLiteral("+48.85800+002.29400/"));
  const QString savedBefore = PresetFile();
  RightClickCell(2, 1);
  const TGeotag g = Location("+48.85800+002.29400/");
  ASSERT_TRUE(g.Valid);
  EXPECT_TRUE(CellToPresets()->isEnabled());
  EXPECT_EQ(CellToPresets()->text(),
            QStringLiteral(" Add to Presetlist: ") + QString::fromStdString(GeotagToISO6709(g, false)));
  CellToPresets()->trigger();
  EXPECT_EQ(Presets()->Cells(1, 1).toStdString(), GeotagToISO6709(g, false));
  EXPECT_EQ(PresetFile(), savedBefore);  // saved with the next edit, not now
  Grid()->SetCells(2, 1, QStringLiteral("N/F"));
  RightClickCell(2, 1);
  EXPECT_FALSE(CellToPresets()->isEnabled());
  EXPECT_EQ(CellToPresets()->text(), QStringLiteral(" Add to Presetlist: "));
}

// Closing the window ends what the preset list holds unsaved: a description
// being typed is taken, and a preset added from a grid cell (which waits for
// the next edit to be saved) is saved with it.
TEST_F(LocationEditingTest, PresetsNotYetSavedWhenTheWindowClosesAreKept) {
  ShowLocationTab();
  const int rows = Presets()->RowCount();
  ClickCell(Presets(), 0, 1);  // a double-click opens the description's editor
  QTest::mouseDClick(Presets()->viewport(), Qt::LeftButton, {},
                     Presets()->visualRect(Presets()->model()->index(0, 0)).center());
  auto* editor = Presets()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Harbour"));
  const QString location = Presets()->Cells(1, 1);
  EXPECT_TRUE(Form->close());
  Close();
  Open();
  ShowLocationTab();
  EXPECT_EQ(Presets()->RowCount(), rows);
  EXPECT_EQ(Presets()->Cells(0, 1), QStringLiteral("Harbour"));
  EXPECT_EQ(Presets()->Cells(1, 1), location);

  AddFile();
  Grid()->SetCells(2, 1, QStringLiteral("+48.85800+002.29400/"));
  RightClickCell(2, 1);
  CellToPresets()->trigger();
  EXPECT_TRUE(Form->close());
  Close();
  Open();
  ASSERT_EQ(Presets()->RowCount(), rows + 1);
  EXPECT_EQ(Presets()->Cells(0, 1), QStringLiteral("...give your Preset a name..."));
  EXPECT_EQ(Presets()->Cells(1, 1).toStdString(), GeotagToISO6709(Location("+48.85800+002.29400/"), false));
  EXPECT_EQ(Presets()->Cells(0, 2), QStringLiteral("Harbour"));
}

}  // namespace

#include "LocationEditingTest.moc"
