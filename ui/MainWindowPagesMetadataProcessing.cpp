// Pages 2 (metadata) and 3 (processing) of the main window: the shared
// panels' holders on their left; on page 2 the metadata page (ui/metadata/)
// on its right, and what that page asks of the window.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>

#include "model/CopyOrder.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/shell/WindowHost.h"
#include "ui/widgets/MainWindowBuild.h"
#include "ui/widgets/MainWindowWidgets.h"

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

// The window's side of the metadata page.
class TMetadataHost : public TMetadataPage::THost {
 public:
  TMetadataHost(TForm1& form, IModelHost& modelHost) : FForm(form), FModelHost(modelHost) {}
  const TStringGrid& MetadataKeyTable() override { return *FForm.sgAvailableMetaItems; }
  void DumpMetadataKeyTable() override { FForm.btnExternaliseItemlistClick(); }
  TWriteOptions WriteOptions() override { return ReadWriteOptions(FModelHost); }
  bool NonPrintAsHex() override { return FForm.optmiNonPrintAsHex->isChecked(); }
  void ShowMessageLine(const QString& text, int level) override { FForm.ShowMessageLine(text, level, true); }
  QString ConfigFolder() override { return FForm.FConfigFolder; }
  bool OpenInTextEditor(const QString& fileName) override { return FForm.OpenInTextEditor(fileName); }
  void DebugLog(const std::string& line) override { FForm.DebugLog(line); }
  void EndProgram(const QString& dialogText) override {
    FForm.InfoDialog(dialogText, false);
    FForm.RequestTerminate();
  }

 private:
  TForm1& FForm;
  IModelHost& FModelHost;
};

}  // namespace

void TForm1::BuildPageMeta() {
  NEW_CONTROL(pnlLeftT2, "pnlLeftT2", TPanel, TAB2_Meta);
  auto* lv = VBox(pnlLeftT2, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER2, "pnlFileStringgridHOLDER2", TPanel, pnlLeftT2);
  VBox(pnlFileStringgridHOLDER2, 0, 0);
  NEW_CONTROL(pnlVideoHOLDER2, "pnlVideoHOLDER2", TPanel, pnlLeftT2);
  NEW_CONTROL(pnlVideoControlsHolder2, "pnlVideoControlsHolder2", TPanel, pnlLeftT2);
  NEW_CONTROL(pnlGenerelFineInfoHolder2, "pnlGenerelFineInfoHolder2", TPanel, pnlLeftT2);
  lv->addWidget(pnlFileStringgridHOLDER2, 3);
  StackVideoHolders(lv, pnlVideoHOLDER2, pnlVideoControlsHolder2, pnlGenerelFineInfoHolder2);

  FMetadataPage = new TMetadataPage(std::make_unique<TMetadataHost>(*this, *FHost), TAB2_Meta);
  SplitterT2 = NewPageSplitter(TAB2_Meta, "SplitterT2", pnlLeftT2, FMetadataPage);
  connect(this, &TForm1::CurrentFileChanged, FMetadataPage, &TMetadataPage::FollowCurrentFile);
  connect(optmiNonPrintAsHex, &QAction::triggered, FMetadataPage, &TMetadataPage::FillMetadataTab);
}

void TForm1::BuildPageProcess() {
  NEW_CONTROL(pnlLeftT3, "pnlLeftT3", TPanel, TAB3_process);
  auto* lv = VBox(pnlLeftT3, 0, 2);
  NEW_CONTROL(pnlVideoHOLDER3, "pnlVideoHOLDER3", TPanel, pnlLeftT3);
  NEW_CONTROL(pnlVideoControlsHolder3, "pnlVideoControlsHolder3", TPanel, pnlLeftT3);
  NEW_CONTROL(pnlGenerelFineInfoHolder3, "pnlGenerelFineInfoHolder3", TPanel, pnlLeftT3);
  StackVideoHolders(lv, pnlVideoHOLDER3, pnlVideoControlsHolder3, pnlGenerelFineInfoHolder3);
  // Shown from the first photo copy of a write run on.
  NEW_CONTROL(Image2, "Image2", QLabel, pnlLeftT3);
  Image2->setAlignment(Qt::AlignCenter);
  Image2->setMinimumHeight(120);
  Image2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Image2->hide();
  lv->addWidget(Image2, 1);

  auto* right = Named(new TPanel(TAB3_process), "pnlRightT3");
  auto* v = VBox(right, 0, 2);

  auto* target = Named(new TPanel(right), "pnlTargetFolder");
  auto* t = HBox(target, 2, 4);
  t->addWidget(Named(new QLabel(QStringLiteral("Target folder:"), target), "lblTargetFolder"));
  NEW_CONTROL(edtTargetFolder, "edtTargetFolder", QLineEdit, target);
  edtTargetFolder->setReadOnly(true);
  NEW_CONTROL(btnSelectTargetFolder, "btnSelectTargetFolder", QToolButton, target);
  SpeedButton(btnSelectTargetFolder, QStringLiteral("Select folder"), QStringLiteral("Select target folder for processed files."));
  btnSelectTargetFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  btnSelectTargetFolder->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  NEW_CONTROL(btnGoProcess, "btnGoProcess", QToolButton, target);
  SpeedButton(btnGoProcess, QStringLiteral("Go"), QStringLiteral("Start processing"));
  btnGoProcess->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  btnGoProcess->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnGoProcess->setEnabled(false);
  NEW_CONTROL(btnRevertFiles, "btnRevertFiles", QToolButton, target);
  SpeedButton(btnRevertFiles, QStringLiteral("R"), QStringLiteral("Revert modified file to original"));
  // The room of the tutorial callouts 5 and 6 in the row, beside their
  // buttons (shown with the callouts).
  auto* place5 = Named(new QWidget(target), "pnlTutHint5Place");
  auto* place6 = Named(new QWidget(target), "pnlTutHint6Place");
  place5->hide();
  place6->hide();
  t->addWidget(edtTargetFolder, 1);
  t->addWidget(place5);
  t->addWidget(btnSelectTargetFolder);
  t->addWidget(place6);
  t->addWidget(btnGoProcess);
  t->addWidget(btnRevertFiles);
  v->addWidget(target);

  auto* opts = Named(new TPanel(right), "pnlProcessOptions");
  auto* o = HBox(opts, 2, 8);
  NEW_CONTROL(optcbAddDateToFileName, "optcbAddDateToFileName", QCheckBox, QStringLiteral("Put date-time in filename"), opts);
  NEW_CONTROL(optcbReplaceExistingDateInFileName, "optcbReplaceExistingDateInFileName", QCheckBox, QStringLiteral("and REPLACE current date in filename"), opts);
  NEW_CONTROL(optcbCircumventGPbug, "optcbCircumventGPbug", QCheckBox, QStringLiteral("Prevent GP issue (*.mp4 -> *.mp4.mov)"), opts);
  NEW_CONTROL(optcbCircumventGPbugRemMP4, "optcbCircumventGPbugRemMP4", QCheckBox, QStringLiteral("also remove mp4 (*.mp4 -> *.mov)"), opts);
  for (QWidget* w : std::initializer_list<QWidget*>{optcbAddDateToFileName, optcbReplaceExistingDateInFileName,
                                                    optcbCircumventGPbug, optcbCircumventGPbugRemMP4})
    o->addWidget(w);
  o->addStretch(1);
  v->addWidget(opts);

  NEW_CONTROL(pnlNoValidTargetFolderOrange, "pnlNoValidTargetFolderOrange", TPanel, right);
  pnlNoValidTargetFolderOrange->SetColor(QColor(0xFF, 0xA5, 0x00));
  auto* nv = HBox(pnlNoValidTargetFolderOrange, 4, 0);
  NEW_CONTROL(Label3, "Label3", QLabel, QStringLiteral("No valid target folder."), pnlNoValidTargetFolderOrange);
  Label3->setWordWrap(true);
  nv->addWidget(Label3, 1);
  NEW_CONTROL(Label10, "Label10", QLabel, pnlNoValidTargetFolderOrange);  // the countdown of the banner
  nv->addWidget(Label10);
  pnlNoValidTargetFolderOrange->hide();
  v->addWidget(pnlNoValidTargetFolderOrange);

  NEW_CONTROL(pnlShowDisabledGoButtonInfo, "pnlShowDisabledGoButtonInfo", TPanel, right);
  auto* di = HBox(pnlShowDisabledGoButtonInfo, 2, 4);
  NEW_CONTROL(Image12, "Image12", QLabel, pnlShowDisabledGoButtonInfo);
  Image12->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
  auto* whyDisabled = Named(new QLabel(QStringLiteral("Why is Go disabled?"), pnlShowDisabledGoButtonInfo),
                            "lblDisabledGoButtonInfo");
  NEW_CONTROL(memDisabledGoButtonInfo1, "memDisabledGoButtonInfo1", QPlainTextEdit, pnlShowDisabledGoButtonInfo);
  memDisabledGoButtonInfo1->setReadOnly(true);
  memDisabledGoButtonInfo1->setFrameShape(QFrame::NoFrame);
  memDisabledGoButtonInfo1->setPlainText(
      QStringLiteral("The Go button is enabled when files are loaded and a valid target folder is selected."));
  memDisabledGoButtonInfo1->setMaximumHeight(48);
  NEW_CONTROL(memDisabledGoButtonInfo2, "memDisabledGoButtonInfo2", QPlainTextEdit, pnlShowDisabledGoButtonInfo);
  memDisabledGoButtonInfo2->setReadOnly(true);
  memDisabledGoButtonInfo2->setFrameShape(QFrame::NoFrame);
  memDisabledGoButtonInfo2->setPlainText(
      QStringLiteral("The target folder must exist, be writable and differ from the source folders."));
  memDisabledGoButtonInfo2->setMaximumHeight(48);
  di->addWidget(Image12);
  di->addWidget(whyDisabled);
  di->addWidget(memDisabledGoButtonInfo1, 1);
  di->addWidget(memDisabledGoButtonInfo2, 1);
  v->addWidget(pnlShowDisabledGoButtonInfo);

  auto* lists = Named(new QSplitter(Qt::Vertical, right), "SplitterProcess");
  sgProcessList = NewGrid("sgProcessList", lists);
  sgProcessWarnings = NewGrid("sgProcessWarnings", lists);
  auto* logs = Named(new QSplitter(Qt::Horizontal, lists), "SplitterProcessLogs");
  NEW_CONTROL(memProcessLogSuccess, "memProcessLogSuccess", QPlainTextEdit, logs);
  memProcessLogSuccess->setReadOnly(true);
  memProcessLogSuccess->setPlaceholderText(QStringLiteral("Process log"));
  NEW_CONTROL(memProcessLogErrors, "memProcessLogErrors", QPlainTextEdit, logs);
  memProcessLogErrors->setReadOnly(true);
  memProcessLogErrors->setPlaceholderText(QStringLiteral("Errors"));
  logs->addWidget(memProcessLogSuccess);
  logs->addWidget(memProcessLogErrors);
  lists->addWidget(sgProcessList);
  lists->addWidget(sgProcessWarnings);
  lists->addWidget(logs);
  lists->setSizes({300, 120, 160});
  v->addWidget(lists, 1);

  SplitterT3 = NewPageSplitter(TAB3_process, "SplitterT3", pnlLeftT3, right);
}
