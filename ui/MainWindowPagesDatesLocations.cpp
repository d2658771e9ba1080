// Pages 0 (dates) and 1 (locations) of the main window: their holders for the
// shared controls and their own controls. What the controls show comes from
// the file grids and the correction code.
#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>

#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowBuild.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/locations/LocationsPage.h"

namespace {

// The left column of a page: video window, its control bar and the general
// information, stacked; the holders stay empty until the shared controls move in.
void FillLeftColumn(TPanel* left, TPanel* video, TPanel* controls, TPanel* info) {
  auto* v = VBox(left, 0, 2);
  VBox(video, 0, 0);
  VBox(controls, 0, 0);
  VBox(info, 0, 0);
  video->setMinimumHeight(120);
  video->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  controls->setFixedHeight(36);
  v->addWidget(video, 2);
  v->addWidget(controls);
  v->addWidget(info, 1);
}

}  // namespace

void TForm1::BuildPageDates() {
  NEW_CONTROL(pnlLeftT0, "pnlLeftT0", TPanel, TAB0_Dates);
  NEW_CONTROL(pnlVideoHOLDER0, "pnlVideoHOLDER0", TPanel, pnlLeftT0);
  NEW_CONTROL(pnlVideoControlsHolder0, "pnlVideoControlsHolder0", TPanel, pnlLeftT0);
  NEW_CONTROL(pnlGenerelFineInfoHolder0, "pnlGenerelFineInfoHolder0", TPanel, pnlLeftT0);
  FillLeftColumn(pnlLeftT0, pnlVideoHOLDER0, pnlVideoControlsHolder0, pnlGenerelFineInfoHolder0);

  auto* right = Named(new TPanel(TAB0_Dates), "pnlRightT0");
  auto* v = VBox(right, 0, 2);

  // Tool row over the main grid.
  NEW_CONTROL(pnlFilesT1, "pnlFilesT1", TPanel, right);
  auto* bar = HBox(pnlFilesT1, 2, 6);
  NEW_CONTROL(btnBOOLPreviewTAB0, "btnBOOLPreviewTAB0", QToolButton, pnlFilesT1);
  SpeedButton(btnBOOLPreviewTAB0, QStringLiteral("Preview"), QStringLiteral("Show a preview of the current file"));
  btnBOOLPreviewTAB0->setCheckable(true);
  NEW_CONTROL(optcbAutoHideEmptyColumns, "optcbAutoHideEmptyColumns", QCheckBox, QStringLiteral("Autohide empty"), pnlFilesT1);
  NEW_CONTROL(btnGreyOutLevel0, "btnGreyOutLevel0", QToolButton, pnlFilesT1);
  SpeedButton(btnGreyOutLevel0, QStringLiteral("Black"), QStringLiteral("Black, no grey-out"));
  NEW_CONTROL(btnGreyOutLevel1, "btnGreyOutLevel1", QToolButton, pnlFilesT1);
  SpeedButton(btnGreyOutLevel1, QStringLiteral("Grey"), QStringLiteral("Grey-out non-focus text: grey"));
  NEW_CONTROL(btnGreyOutLevel2, "btnGreyOutLevel2", QToolButton, pnlFilesT1);
  SpeedButton(btnGreyOutLevel2, QStringLiteral("Light grey"), QStringLiteral("Grey-out non-focus text: light grey"));
  NEW_CONTROL(btnGreyOutLevel3, "btnGreyOutLevel3", QToolButton, pnlFilesT1);
  SpeedButton(btnGreyOutLevel3, QStringLiteral("Ultra light"), QStringLiteral("Grey-out non-focus text: ultra light gray"));
  bar->addWidget(btnBOOLPreviewTAB0);
  bar->addWidget(optcbAutoHideEmptyColumns);
  bar->addWidget(btnGreyOutLevel0);
  bar->addWidget(btnGreyOutLevel1);
  bar->addWidget(btnGreyOutLevel2);
  bar->addWidget(btnGreyOutLevel3);
  bar->addStretch(1);
  v->addWidget(pnlFilesT1);

  // The main grid's holder, with the time-source check boxes over it.
  NEW_CONTROL(pnlFileStringgridHOLDER0, "pnlFileStringgridHOLDER0", TPanel, right);
  auto* holder = VBox(pnlFileStringgridHOLDER0, 0, 0);
  NEW_CONTROL(pnlSGCheckBoxes1, "pnlSGCheckBoxes1", TPanel, pnlFileStringgridHOLDER0);
  pnlSGCheckBoxes1->setFixedHeight(20);
  holder->addWidget(pnlSGCheckBoxes1);
  v->addWidget(pnlFileStringgridHOLDER0, 3);

  sgDates = NewGrid("sgDates", right);
  v->addWidget(sgDates, 2);

  // The date toolbar under sgDates: the picker stands over "New Time" and the
  // reference button over "Source time" (AlignDatesToolbar places them).
  auto* toolbar = Named(new QWidget(right), "pnlDatesToolbar");
  toolbar->setFixedHeight(64);
  auto* leftBox = Named(new QWidget(toolbar), "pnlDatesToolbarLeft");
  auto* lb = new QGridLayout(leftBox);
  lb->setContentsMargins(2, 0, 2, 0);
  lb->setSpacing(2);
  NEW_CONTROL(lblRootTimeSource, "lblRootTimeSource", QLabel, QStringLiteral("MVHD"), leftBox);
  NEW_CONTROL(lblRefTime, "lblRefTime", QLabel, QStringLiteral("-none-"), leftBox);
  lblRefTime->hide();
  NEW_CONTROL(btnZeroDeltaT, "btnZeroDeltaT", QToolButton, leftBox);
  SpeedButton(btnZeroDeltaT, QStringLiteral("Zero"), QStringLiteral("Reset the DeltaT to zero."));
  NEW_CONTROL(pnlAutZeroRootTime, "pnlAutZeroRootTime", TPanel, leftBox);
  auto* az = HBox(pnlAutZeroRootTime, 2, 2);
  NEW_CONTROL(cbAutZeroRootTime, "cbAutZeroRootTime", QCheckBox, QStringLiteral("Autozero deltaT on new reference"), pnlAutZeroRootTime);
  cbAutZeroRootTime->setChecked(true);
  az->addWidget(cbAutZeroRootTime);
  lb->addWidget(lblRootTimeSource, 0, 0);
  lb->addWidget(btnZeroDeltaT, 0, 1);
  lb->addWidget(pnlAutZeroRootTime, 1, 0, 1, 2);
  leftBox->setGeometry(0, 0, 280, 64);

  NEW_CONTROL(pnlDesiredTime, "pnlDesiredTime", TPanel, toolbar);
  pnlDesiredTime->setFrameShape(QFrame::StyledPanel);
  auto* dt = HBox(pnlDesiredTime, 2, 4);
  NEW_CONTROL(dtPicker, "dtPicker", QDateTimeEdit, pnlDesiredTime);
  dtPicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  dtPicker->setStyleSheet(QStringLiteral("QDateTimeEdit { background: #FFFFE0; }"));
  dtPicker->setToolTip(QStringLiteral("Desired local time. Use arrows to set new time here."));
  NEW_CONTROL(edtSpinTimeZone, "edtSpinTimeZone", QLineEdit, pnlDesiredTime);
  edtSpinTimeZone->setFixedWidth(60);
  dt->addWidget(dtPicker);
  dt->addWidget(edtSpinTimeZone);
  NEW_CONTROL(pnl_lblDeltaT, "pnl_lblDeltaT", TPanel, toolbar);
  auto* dl = HBox(pnl_lblDeltaT, 2, 6);
  NEW_CONTROL(lblDeltaT, "lblDeltaT", QLabel, QStringLiteral("+0d +00:00:00"), pnl_lblDeltaT);
  NEW_CONTROL(lblDeltaTOffset, "lblDeltaTOffset", QLabel, QStringLiteral("+00:00"), pnl_lblDeltaT);
  dl->addWidget(lblDeltaT);
  dl->addWidget(lblDeltaTOffset);
  dl->addStretch(1);
  NEW_CONTROL(btnRowxAsReferenceTime, "btnRowxAsReferenceTime", QToolButton, toolbar);
  SpeedButton(btnRowxAsReferenceTime, QStringLiteral("Row as reference"),
              QStringLiteral("Use selected row for root time. Ctrl-click on row is same action."));
  NEW_CONTROL(pnlWarningDateMax, "pnlWarningDateMax", TPanel, toolbar);
  pnlWarningDateMax->setFixedWidth(20);
  v->addWidget(toolbar);

  // Shift presets: the box with its buttons; the list floats in Panel10.
  NEW_CONTROL(pnlDeltaTPresets, "pnlDeltaTPresets", TPanel, right);
  auto* pr = HBox(pnlDeltaTPresets, 2, 4);
  NEW_CONTROL(btnShowDeltaTPresetList, "btnShowDeltaTPresetList", QToolButton, pnlDeltaTPresets);
  SpeedButton(btnShowDeltaTPresetList, QStringLiteral("Presets"), QStringLiteral("Show the DeltaT presets"));
  btnShowDeltaTPresetList->setCheckable(true);
  NEW_CONTROL(btnAddToPresetList, "btnAddToPresetList", QToolButton, pnlDeltaTPresets);
  SpeedButton(btnAddToPresetList, QStringLiteral("Add to presets"), QStringLiteral("Add the current DeltaT as a preset"));
  NEW_CONTROL(btnUseSelectedPreset, "btnUseSelectedPreset", QToolButton, pnlDeltaTPresets);
  SpeedButton(btnUseSelectedPreset, QStringLiteral("Use"), QStringLiteral("Use the selected preset"));
  pr->addWidget(btnShowDeltaTPresetList);
  pr->addWidget(btnAddToPresetList);
  pr->addWidget(btnUseSelectedPreset);
  pr->addStretch(1);
  v->addWidget(pnlDeltaTPresets);

  NEW_CONTROL(Panel10, "Panel10", TPanel, right);
  VBox(Panel10, 0, 0);
  Panel10->setMaximumHeight(140);
  v->addWidget(Panel10, 1);
  sgDeltaTPresetList = NewGrid("sgDeltaTPresetList", TAB6_Stuff);  // moved into Panel10 at start
  NEW_CONTROL(sgDeltaTPresetListPopupMenu, "sgDeltaTPresetListPopupMenu", QMenu, this);
  misgPresetListDeleteSelectedRows =
      Named(sgDeltaTPresetListPopupMenu->addAction(QStringLiteral("Delete selected rows")),
            "misgPresetListDeleteSelectedRows");

  SplitterT0 = NewPageSplitter(TAB0_Dates, "SplitterT0", pnlLeftT0, right);
}

namespace {

// The window's side of the locations page.
class TLocationsHost : public TLocationsPage::THost {
 public:
  explicit TLocationsHost(TForm1& form) : FForm(form) {}
  TMP4List* LoadedFiles() override { return FForm.FileList(); }
  void LocationsChanged() override { FForm.RefreshCurrentTab(); }
  void ShowMessageLine(const QString& text, int level) override { FForm.ShowMessageLine(text, level, true); }
  void InfoDialog(const QString& text) override { FForm.InfoDialog(text, false); }
  void SavePresets() override { FForm.SaveGeotagPresets(); }
  std::vector<int32_t> SelectedFileIDs(const TStringGrid* grid) override { return TForm1::SelectedGridRowIDs(grid); }
  void ReselectFiles(TStringGrid* grid, const std::vector<int32_t>& ids, int column) override {
    FForm.ReselectRows(grid, ids, column);
  }

 private:
  TForm1& FForm;
};

}  // namespace

void TForm1::BuildPageLocations() {
  NEW_CONTROL(pnlLeftT1, "pnlLeftT1", TPanel, TAB1_Loc);
  NEW_CONTROL(pnlVideoHOLDER1, "pnlVideoHOLDER1", TPanel, pnlLeftT1);
  NEW_CONTROL(pnlVideoControlsHolder1, "pnlVideoControlsHolder1", TPanel, pnlLeftT1);
  NEW_CONTROL(pnlGenerelFineInfoHolder1, "pnlGenerelFineInfoHolder1", TPanel, pnlLeftT1);
  FillLeftColumn(pnlLeftT1, pnlVideoHOLDER1, pnlVideoControlsHolder1, pnlGenerelFineInfoHolder1);

  // On the right the page, with the main grid's holder (the location-source
  // check boxes over the grid) at the top of its column.
  auto* right = Named(new TPanel(TAB1_Loc), "pnlRightT1");
  auto* v = VBox(right, 0, 0);
  NEW_CONTROL(pnlFileStringgridHOLDER1, "pnlFileStringgridHOLDER1", TPanel, right);
  auto* holder = VBox(pnlFileStringgridHOLDER1, 0, 0);
  NEW_CONTROL(pnlSGCheckBoxes2, "pnlSGCheckBoxes2", TPanel, pnlFileStringgridHOLDER1);
  pnlSGCheckBoxes2->setFixedHeight(20);
  holder->addWidget(pnlSGCheckBoxes2);
  FLocationsPage = new TLocationsPage(std::make_unique<TLocationsHost>(*this), pnlFileStringgridHOLDER1, right);
  v->addWidget(FLocationsPage);

  SplitterT1 = NewPageSplitter(TAB1_Loc, "SplitterT1", pnlLeftT1, right);
}
