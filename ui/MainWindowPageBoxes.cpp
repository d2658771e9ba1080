// Page 4 (boxes) of the main window: the shared panels' holders on its left,
// the boxes page (ui/boxes/) on its right, and what the page asks of the window.
#include <QAction>
#include <QCoreApplication>
#include <QSplitter>

#include "model/MediaFile.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowPageHost.h"
#include "ui/shell/MainMenu.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
#include "ui/boxes/BoxesPage.h"

// The window's side of the boxes page.
class TForm1::TBoxesHost : public TPageHost<TBoxesPage::THost> {
 public:
  using TPageHost::TPageHost;
  // Selecting is skipped when the file is already current, but the event queue is pumped either
  // way.
  void MakeFileCurrent(int32_t id) override {
    if (!FForm.FCurrentFile || FForm.FCurrentFile->FileID != id) {
      FForm.SetCurrentFile(id);
      FForm.SyncGridSelections(nullptr);
    }
    // Queued events run inside this call, so the current file or the file list may differ once it
    // returns.
    QCoreApplication::processEvents();
  }
  void FileGridKeyUp(TStringGrid* grid, int key, Qt::KeyboardModifiers modifiers) override {
    FForm.WorkGridKeyUp(grid, key, modifiers);
  }
};

void TForm1::BuildPageAtoms() {
  NEW_CONTROL(pnlLeftT4, "pnlLeftT4", TPanel, TAB4_Atom);
  auto* lv = VBox(pnlLeftT4, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER4, "pnlFileStringgridHOLDER4", TPanel, pnlLeftT4);
  VBox(pnlFileStringgridHOLDER4, 0, 0);
  NEW_CONTROL(btnBOOLPreviewTAB4, "btnBOOLPreviewTAB4", QToolButton, pnlLeftT4);
  SpeedButton(btnBOOLPreviewTAB4, QStringLiteral("Preview"), QStringLiteral("Show a preview of the current file"));
  btnBOOLPreviewTAB4->setCheckable(true);
  NEW_CONTROL(pnlVideoHOLDER4, "pnlVideoHOLDER4", TPanel, pnlLeftT4);
  VBox(pnlVideoHOLDER4, 0, 0);
  pnlVideoHOLDER4->setMinimumHeight(120);
  pnlVideoHOLDER4->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  NEW_CONTROL(pnlVideoControlsHolder4, "pnlVideoControlsHolder4", TPanel, pnlLeftT4);
  VBox(pnlVideoControlsHolder4, 0, 0);
  pnlVideoControlsHolder4->setFixedHeight(36);
  // The object name is spelt differently from the member, so a lookup by name has to use this
  // spelling.
  NEW_CONTROL(pnlGeneralInfoHolder4, "pnlGenerelFineInfoHolder4", TPanel, pnlLeftT4);
  VBox(pnlGeneralInfoHolder4, 0, 0);
  // The order matters to SplitPreviewColumns, which moves these widgets into a splitter: with the
  // grid at index 0 and the button at 1, the button counts as below the grid and goes into the
  // preview's pane. The stretch factors 3, 2 and 1 hold only until then.
  lv->addWidget(pnlFileStringgridHOLDER4, 3);
  lv->addWidget(btnBOOLPreviewTAB4, 0, Qt::AlignLeft);
  lv->addWidget(pnlVideoHOLDER4, 2);
  lv->addWidget(pnlVideoControlsHolder4);
  lv->addWidget(pnlGeneralInfoHolder4, 1);

  FBoxesPage = new TBoxesPage(std::make_unique<TBoxesHost>(*this), TAB4_Atom);
  SplitterT4 = NewPageSplitter(TAB4_Atom, "SplitterT4", pnlLeftT4, FBoxesPage);
  connect(this, &TForm1::FileListChanged, FBoxesPage, &TBoxesPage::ClearAtomTree);
  // The main menu has to exist before this page is built, as a connect from a null sender makes no
  // connection.
  connect(FMainMenu, &TMainMenu::CopyTreeviewChosen, FBoxesPage, &TBoxesPage::actCopyTreeviewExecute);
}
