// Page 5 (viewer) of the main window.
#include "ui/MainWindow.h"
#include "ui/MainWindowBuild.h"
#include "ui/MainWindowWidgets.h"

void TForm1::BuildPageViewer() {
  NEW_CONTROL(pnlLeftT5, TPanel, TAB5_Viewer);
  auto* lv = VBox(pnlLeftT5, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER5, TPanel, pnlLeftT5);
  VBox(pnlFileStringgridHOLDER5, 0, 0);
  NEW_CONTROL(pnlGenerelFineInfoHolder5, TPanel, pnlLeftT5);
  VBox(pnlGenerelFineInfoHolder5, 0, 0);
  lv->addWidget(pnlFileStringgridHOLDER5, 2);
  lv->addWidget(pnlGenerelFineInfoHolder5, 1);

  NEW_CONTROL(pnlPreviewT5, TPanel, TAB5_Viewer);
  auto* pv = VBox(pnlPreviewT5, 0, 2);
  NEW_CONTROL(pnlVideoHOLDER5, TPanel, pnlPreviewT5);
  VBox(pnlVideoHOLDER5, 0, 0);
  NEW_CONTROL(pnlVideoControlsHolder5, TPanel, pnlPreviewT5);
  VBox(pnlVideoControlsHolder5, 0, 0);
  pnlVideoControlsHolder5->setFixedHeight(36);
  pv->addWidget(pnlVideoHOLDER5, 1);
  pv->addWidget(pnlVideoControlsHolder5);
  SplitterT5 = NewPageSplitter(TAB5_Viewer, "SplitterT5", pnlLeftT5, pnlPreviewT5);
}
