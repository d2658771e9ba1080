// Pages 0 (dates) and 1 (locations) of the main window: their holders for the
// shared controls and, for page 1, its own controls; the dates page itself is
// dates/DatesPage.h, and what it asks of the window is answered here.
#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>

#include "ui/dates/DatesPage.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowPageHost.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/DataTables.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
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

// The window's side of the dates page.
class TForm1::TDatesHost : public TPageHost<TDatesPage::THost> {
 public:
  using TPageHost::TPageHost;
  void SelectGreyOutLevel(int level) override { FForm.FMainMenu->SelectGreyOutLevel(level); }
  QString MainGridHint(int column) override { return FForm.FileGridHint(FForm.sgMain, column); }
  void SavePresetTable() override { FForm.FDataTables->SaveDeltaTPresets(*FForm.FDatesPage->PresetTable()); }
};

void TForm1::BuildPageDates() {
  NEW_CONTROL(pnlLeftT0, "pnlLeftT0", TPanel, TAB0_Dates);
  NEW_CONTROL(pnlVideoHOLDER0, "pnlVideoHOLDER0", TPanel, pnlLeftT0);
  NEW_CONTROL(pnlVideoControlsHolder0, "pnlVideoControlsHolder0", TPanel, pnlLeftT0);
  NEW_CONTROL(pnlGeneralInfoHolder0, "pnlGenerelFineInfoHolder0", TPanel, pnlLeftT0);
  FillLeftColumn(pnlLeftT0, pnlVideoHOLDER0, pnlVideoControlsHolder0, pnlGeneralInfoHolder0);

  // The window's controls that stand on the page: the preview button in its
  // tool row, the main grid's holder with the time-source check boxes.
  NEW_CONTROL(btnBOOLPreviewTAB0, "btnBOOLPreviewTAB0", QToolButton, TAB0_Dates);
  SpeedButton(btnBOOLPreviewTAB0, QStringLiteral("Preview"), QStringLiteral("Show a preview of the current file"));
  btnBOOLPreviewTAB0->setCheckable(true);
  NEW_CONTROL(pnlFileStringgridHOLDER0, "pnlFileStringgridHOLDER0", TPanel, TAB0_Dates);
  auto* holder = VBox(pnlFileStringgridHOLDER0, 0, 0);
  NEW_CONTROL(pnlSGCheckBoxes1, "pnlSGCheckBoxes1", TPanel, pnlFileStringgridHOLDER0);
  pnlSGCheckBoxes1->setFixedHeight(20);
  holder->addWidget(pnlSGCheckBoxes1);

  FDatesPage = new TDatesPage(std::make_unique<TDatesHost>(*this), btnBOOLPreviewTAB0, pnlFileStringgridHOLDER0,
                              TAB0_Dates);
  connect(FMainMenu, &TMainMenu::ShowDeltaTPresetBoxToggled, FDatesPage, &TDatesPage::ApplyPresetBoxOption);
  SplitterT0 = NewPageSplitter(TAB0_Dates, "SplitterT0", pnlLeftT0, FDatesPage);
}

// The window's side of the locations page.
class TForm1::TLocationsHost : public TPageHost<TLocationsPage::THost> {
 public:
  using TPageHost::TPageHost;
  void SavePresets() override { FForm.FDataTables->SaveGeotagPresets(*FForm.FLocationsPage->PresetTable()); }
};

void TForm1::BuildPageLocations() {
  NEW_CONTROL(pnlLeftT1, "pnlLeftT1", TPanel, TAB1_Loc);
  NEW_CONTROL(pnlVideoHOLDER1, "pnlVideoHOLDER1", TPanel, pnlLeftT1);
  NEW_CONTROL(pnlVideoControlsHolder1, "pnlVideoControlsHolder1", TPanel, pnlLeftT1);
  NEW_CONTROL(pnlGeneralInfoHolder1, "pnlGenerelFineInfoHolder1", TPanel, pnlLeftT1);
  FillLeftColumn(pnlLeftT1, pnlVideoHOLDER1, pnlVideoControlsHolder1, pnlGeneralInfoHolder1);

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
