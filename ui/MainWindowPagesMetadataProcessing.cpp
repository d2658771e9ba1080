// Pages 2 (metadata) and 3 (processing) of the main window: the shared
// panels' holders on their left (page 3 also the photo view), the metadata
// page (ui/metadata/) and the processing page (ui/processing/) on their
// right, and what those pages ask of the window.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyle>

#include "model/CopyOrder.h"
#include "model/MP4Writing_Main.h"
#include "model/MediaFile.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowPageHost.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/DataTables.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/shell/WindowHost.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
#include "ui/processing/ProcessingPage.h"

namespace {

// The holders of the shared video window, its control bar and the general
// information, stacked under what the left column already holds; they stay
// empty until the shared controls move in.
void StackVideoHolders(QVBoxLayout* column, TPanel* video, TPanel* controls, TPanel* info) {
  VBox(video, 0, 0);
  // The preview keeps a usable height beside the information grid, which
  // would otherwise take every free pixel of the column.
  video->setMinimumHeight(120);
  video->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  VBox(controls, 0, 0);
  controls->setFixedHeight(36);
  VBox(info, 0, 0);
  column->addWidget(video, 2);
  column->addWidget(controls);
  column->addWidget(info, 1);
}

}  // namespace

// The window's side of the processing page.
class TForm1::TProcessingHost : public TPageHost<TProcessingPage::THost> {
 public:
  using TPageHost::TPageHost;
  bool PageShown() override { return FForm.CurrentPage() == 3; }
  bool RunBusy() override { return FForm.FBusyProcessing; }
  void SetRevertBusy(bool busy) override { FForm.SetRunBusy(busy); }
  bool FileListBusy() override { return FForm.FileListBusy(); }
  bool Option(std::string_view controlName) override { return FForm.Option(controlName); }
  void WriteAllFiles() override { FForm.WriteAllFiles(); }
  void RemoveFiles(const std::vector<int32_t>& ids) override { FForm.RemoveFilesByID(ids); }
  void LoadFiles(const QStringList& names) override { FForm.LoadFiles(names); }
};

// The window's side of the metadata page.
class TForm1::TMetadataHost : public TPageHost<TMetadataPage::THost> {
 public:
  TMetadataHost(TForm1& form, IModelHost& modelHost) : TPageHost(form), FModelHost(modelHost) {}
  const TStringGrid& MetadataKeyTable() override { return FForm.FDataTables->MetadataKeys(); }
  void DumpMetadataKeyTable() override { FForm.FDataTables->DumpMetadataKeys(); }
  TWriteOptions WriteOptions() override { return ReadWriteOptions(FModelHost); }
  QString ConfigFolder() override { return FForm.FConfigFolder; }
  bool OpenInTextEditor(const QString& fileName) override { return FForm.OpenInTextEditor(fileName); }
  void EndProgram() override { FForm.RequestTerminate(); }

 private:
  IModelHost& FModelHost;
};

void TForm1::BuildPageMeta() {
  NEW_CONTROL(pnlLeftT2, "pnlLeftT2", TPanel, TAB2_Meta);
  auto* lv = VBox(pnlLeftT2, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER2, "pnlFileStringgridHOLDER2", TPanel, pnlLeftT2);
  VBox(pnlFileStringgridHOLDER2, 0, 0);
  NEW_CONTROL(pnlVideoHOLDER2, "pnlVideoHOLDER2", TPanel, pnlLeftT2);
  NEW_CONTROL(pnlVideoControlsHolder2, "pnlVideoControlsHolder2", TPanel, pnlLeftT2);
  NEW_CONTROL(pnlGeneralInfoHolder2, "pnlGenerelFineInfoHolder2", TPanel, pnlLeftT2);
  lv->addWidget(pnlFileStringgridHOLDER2, 3);
  StackVideoHolders(lv, pnlVideoHOLDER2, pnlVideoControlsHolder2, pnlGeneralInfoHolder2);

  FMetadataPage = new TMetadataPage(std::make_unique<TMetadataHost>(*this, *FHost), TAB2_Meta);
  SplitterT2 = NewPageSplitter(TAB2_Meta, "SplitterT2", pnlLeftT2, FMetadataPage);
  connect(this, &TForm1::CurrentFileChanged, FMetadataPage, &TMetadataPage::FollowCurrentFile);
  connect(FMainMenu, &TMainMenu::NonPrintAsHexToggled, FMetadataPage, &TMetadataPage::FillMetadataTab);
}

void TForm1::BuildPageProcess() {
  NEW_CONTROL(pnlLeftT3, "pnlLeftT3", TPanel, TAB3_process);
  auto* lv = VBox(pnlLeftT3, 0, 2);
  NEW_CONTROL(pnlVideoHOLDER3, "pnlVideoHOLDER3", TPanel, pnlLeftT3);
  NEW_CONTROL(pnlVideoControlsHolder3, "pnlVideoControlsHolder3", TPanel, pnlLeftT3);
  NEW_CONTROL(pnlGeneralInfoHolder3, "pnlGenerelFineInfoHolder3", TPanel, pnlLeftT3);
  StackVideoHolders(lv, pnlVideoHOLDER3, pnlVideoControlsHolder3, pnlGeneralInfoHolder3);
  FProcessingPage = new TProcessingPage(std::make_unique<TProcessingHost>(*this), TAB3_process);
  // The page's photo view stands in the left column, under the preview.
  lv->addWidget(FProcessingPage->PhotoView(), 1);
  SplitterT3 = NewPageSplitter(TAB3_process, "SplitterT3", pnlLeftT3, FProcessingPage);
}

void TForm1::WriteAllFiles() {
  // The run's end lets the queue run after the busy flag is down: the list
  // stays as the run's marks name it until they are complete.
  const QScopedValueRollback<bool> writing(FWritingAll, true);
  ProcessAllFiles();
  FHost->Flush();  // what the run's host still holds, before the page marks the rows it did not reach
}
