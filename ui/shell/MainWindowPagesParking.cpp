// Pages 6 to 8: parked controls, the data tables and the special-options
// panel between its shows; the column views of the main grid.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>

#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
#include "ui/shell/SpecialOptionsDialog.h"
#include "ui/shell/ColumnViews.h"
#include "ui/shell/DataTables.h"

// The window's side of the data tables.
class TForm1::TDataTablesHost : public TDataTables::THost {
 public:
  explicit TDataTablesHost(TForm1& form) : FForm(form) {}
  QString ConfigFolder() override { return FForm.ConfigFolder(); }
  void ShowMessageLine(const QString& text, int level, bool flash) override {
    FForm.ShowMessageLine(text, level, flash);
  }
  void RequestTerminate() override { FForm.RequestTerminate(); }

 private:
  TForm1& FForm;
};

void TForm1::BuildPageParking() {
  // Page 6: the holders that park the shared controls, the special options
  // and the grids of the data tables.
  NEW_CONTROL(pnlLeftT6, "pnlLeftT6", TPanel, TAB6_Stuff);
  auto* lv = VBox(pnlLeftT6, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER6, "pnlFileStringgridHOLDER6", TPanel, pnlLeftT6);
  VBox(pnlFileStringgridHOLDER6, 0, 0);
  NEW_CONTROL(pnlVideoHOLDER_PARK, "pnlVideoHOLDER_PARK", TPanel, pnlLeftT6);
  VBox(pnlVideoHOLDER_PARK, 0, 0);
  NEW_CONTROL(pnlVideoControlsHolder6_PARK, "pnlVideoControlsHolder6_PARK", TPanel, pnlLeftT6);
  VBox(pnlVideoControlsHolder6_PARK, 0, 0);
  lv->addWidget(pnlFileStringgridHOLDER6, 2);
  lv->addWidget(pnlVideoHOLDER_PARK, 1);
  lv->addWidget(pnlVideoControlsHolder6_PARK);

  auto* right = Named(new QWidget(TAB6_Stuff), "pnlRightT6");
  auto* rv = VBox(right, 0, 2);
  FSpecialOptions = new TSpecialOptionsDialog(right, this);  // its panel stands here between its shows

  FDataTables = new TDataTables(std::make_unique<TDataTablesHost>(*this), right);
  rv->addWidget(FDataTables, 1);

  // The metadata page's parked controls.
  rv->addWidget(FMetadataPage->ParkingPanel());
  SplitterT6 = NewPageSplitter(TAB6_Stuff, "SplitterT6", pnlLeftT6, right);

  // Page 7 holds only its left panel (its width is kept in the layout file).
  NEW_CONTROL(pnlLeftT7, "pnlLeftT7", TPanel, TAB7_Stuff2);
  SplitterT7 = NewPageSplitter(TAB7_Stuff2, "SplitterT7", pnlLeftT7, Named(new QWidget(TAB7_Stuff2), "pnlRightT7"));
  VBox(TabSheet1, 0, 0);
}

// The window's side of the column views.
class TForm1::TColumnViewsHost : public TColumnViews::THost {
 public:
  explicit TColumnViewsHost(TForm1& form) : FForm(form) {}
  int CurrentPage() override { return FForm.CurrentPage(); }
  bool AutoHideEmptyColumns() override { return FForm.Option("optcbAutoHideEmptyColumns"); }
  void DebugLog(const std::string& line) override { FForm.DebugLog(line); }

 private:
  TForm1& FForm;
};

void TForm1::BuildColumnViews() {
  FColumnViews = new TColumnViews(std::make_unique<TColumnViewsHost>(*this), sgMain, this);
}
