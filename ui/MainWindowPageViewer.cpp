// Page 5 (viewer) of the main window: its left column with the shared
// panels' holders, the viewer page (ui/viewer/ViewerPage.h) on its right, the
// preview (ui/viewer/Preview.h) and the general information
// (ui/viewer/GeneralInfoGrid.h) that every page shows, and what the preview
// asks of the window.
#include <QAction>
#include <algorithm>
#include <QBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <string>
#include <vector>

#include "model/MediaFile.h"
#include "ui/MainWindow.h"
#include "ui/shell/MainMenu.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/viewer/GeneralInfoGrid.h"
#include "ui/viewer/Preview.h"
#include "ui/viewer/VideoPreviewLogic.h"
#include "ui/viewer/ViewerPage.h"

// The window's side of the preview.
class TForm1::TPreviewHost : public TPreview::THost {
 public:
  explicit TPreviewHost(TForm1& form) : FForm(form) {}
  TMP4File* CurrentFile() override { return FForm.FCurrentFile; }
  int CurrentPage() override { return FForm.CurrentPage(); }
  void ShowPage(int page) override { FForm.ShowTab(page); }
  void ShowMessageLine(const QString& text) override { FForm.ShowMessageLine(text, 0, true); }
  void DebugLog(const std::string& line) override { FForm.DebugLog(line); }
  void NoticeMissingLibVlc(const QString& text) override {
    if (FForm.Option("optmiDontLookForVLC")) return;
    FForm.SetOption("optmiDontLookForVLC", FForm.InfoDialog(text, true));  // "Do not show again."
  }
  bool NeverShowPreview() override { return FForm.Option("optmiNeverShowVideoPreview"); }
  bool AutoAdjustPreviewHeight() override { return FForm.Option("optmiAutoAdjustPreviewHeight"); }

 private:
  TForm1& FForm;
};

void TForm1::BuildPreview() {
  // The player, its control bar and the general information belong to no
  // page: ArrangeTabPanels moves them to the page shown.
  FGeneralInfo = new TGeneralInfoGrid(this);
  FPreview = new TPreview(std::make_unique<TPreviewHost>(*this), this);
}

void TForm1::BuildPageViewer() {
  NEW_CONTROL(pnlLeftT5, "pnlLeftT5", TPanel, TAB5_Viewer);
  auto* lv = VBox(pnlLeftT5, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER5, "pnlFileStringgridHOLDER5", TPanel, pnlLeftT5);
  VBox(pnlFileStringgridHOLDER5, 0, 0);
  NEW_CONTROL(pnlGeneralInfoHolder5, "pnlGenerelFineInfoHolder5", TPanel, pnlLeftT5);
  VBox(pnlGeneralInfoHolder5, 0, 0);
  lv->addWidget(pnlFileStringgridHOLDER5, 2);
  lv->addWidget(pnlGeneralInfoHolder5, 1);

  FViewerPage = new TViewerPage(TAB5_Viewer);
  NEW_CONTROL(pnlVideoHOLDER5, "pnlVideoHOLDER5", TPanel, FViewerPage);
  VBox(pnlVideoHOLDER5, 0, 0);
  NEW_CONTROL(pnlVideoControlsHolder5, "pnlVideoControlsHolder5", TPanel, FViewerPage);
  VBox(pnlVideoControlsHolder5, 0, 0);
  pnlVideoControlsHolder5->setFixedHeight(36);
  FViewerPage->SetHolders(pnlVideoHOLDER5, pnlVideoControlsHolder5);
  SplitterT5 = NewPageSplitter(TAB5_Viewer, "SplitterT5", pnlLeftT5, FViewerPage);
  BuildVideoPreview();
}

void TForm1::BuildVideoPreview() {
  // Preview toggles of pages 1 to 3, at the top of their left columns.
  struct TToggle { const char* Name; TPanel* Left; };
  const TToggle more[] = {{"btnBOOLPreviewTAB1", pnlLeftT1}, {"btnBOOLPreviewTAB2", pnlLeftT2},
                          {"btnBOOLPreviewTAB3", pnlLeftT3}};
  QToolButton* toggles[5] = {btnBOOLPreviewTAB0, nullptr, nullptr, nullptr, btnBOOLPreviewTAB4};
  for (int i = 0; i < 3; ++i) {
    auto* b = Named(new QToolButton(more[i].Left), more[i].Name);
    SpeedButton(b, QStringLiteral("Preview"), QStringLiteral("Show a preview of the current file"));
    if (auto* column = qobject_cast<QBoxLayout*>(more[i].Left->layout())) column->insertWidget(0, b, 0, Qt::AlignLeft);
    toggles[i + 1] = b;
  }
  // The player shows a 16:9 picture on pages 2 and 4, the current picture's
  // height on pages 0, 1 and 3 while "Auto adjust preview height" is on, and
  // always on the viewer page, as high as the page has room for.
  using TRule = TPreview::THeightRule;
  TPanel* videos[] = {pnlVideoHOLDER0, pnlVideoHOLDER1, pnlVideoHOLDER2, pnlVideoHOLDER3, pnlVideoHOLDER4};
  TPanel* bars[] = {pnlVideoControlsHolder0, pnlVideoControlsHolder1, pnlVideoControlsHolder2,
                    pnlVideoControlsHolder3, pnlVideoControlsHolder4};
  const TRule rules[] = {TRule::PictureWhenAutoAdjust, TRule::PictureWhenAutoAdjust, TRule::SixteenByNine,
                         TRule::PictureWhenAutoAdjust, TRule::SixteenByNine};
  for (int page = 0; page < 5; ++page) FPreview->AddPage(page, videos[page], bars[page], toggles[page], rules[page]);
  FPreview->AddPage(5, pnlVideoHOLDER5, pnlVideoControlsHolder5, nullptr, TRule::Picture,
                    [page = FViewerPage](int h) { return page->LimitPictureHeight(h); });

  connect(FMainMenu, &TMainMenu::NeverShowPreviewToggled, this, &TForm1::ApplyNeverShowPreview);
  connect(FMainMenu, &TMainMenu::AutoAdjustPreviewHeightToggled, this, [this] { FPreview->FitPage(CurrentPage()); });
  connect(FViewerPage, &TViewerPage::Resized, this, [this] { FPreview->FitPage(5); });
  connect(pnlLeftT5, &TPanel::Resized, this, [this] { FViewerPage->FollowColumnHeight(pnlLeftT5->height()); });
}

// The parking page holds the player until its first preview.
void TForm1::ParkPreview() {
  FPreview->AddPage(6, pnlVideoHOLDER_PARK, pnlVideoControlsHolder6_PARK, nullptr,
                    TPreview::THeightRule::SixteenByNine);
  MoveInto(FPreview->Player(), pnlVideoHOLDER_PARK);
}

void TForm1::ApplyNeverShowPreview() {
  const bool never = Option("optmiNeverShowVideoPreview");
  TabButton5->setEnabled(!never);
  FPreview->SetNeverShow(never);
  if (never || !FFileList) return;
  // The file of the row selected in the main grid becomes current again.
  const int row = sgMain->currentRow() + 1;  // the adapter's row 0 is the title row
  bool ok = false;
  const int id = row >= 1 ? sgMain->Cells(0, row).toInt(&ok) : 0;
  if (!ok) return;
  if (FFileList->FindByID(id)) SetCurrentFile(id);
}

// The preview of pages 0 to 4 (its holder and control bar, with the
// preview button where it stands between them and the grid) goes between
// splitter handles: above it the main grid where the column holds it (pages
// 2 and 4), below it the general information. The preview keeps its height
// when the window is resized; the grid and the information share the rest.
void TForm1::SplitPreviewColumns() {
  struct TColumn {
    TPanel* Left; QToolButton* Button; TPanel* Grid; TPanel* Video; TPanel* Controls; TPanel* Info;
    QSplitter*& Splitter; const char* Name;
  };
  // The preview toggles of pages 1 to 3 are the preview's (BuildVideoPreview).
  QToolButton* const toggles[] = {btnBOOLPreviewTAB0, findChild<QToolButton*>(QStringLiteral("btnBOOLPreviewTAB1")),
                                  findChild<QToolButton*>(QStringLiteral("btnBOOLPreviewTAB2")),
                                  findChild<QToolButton*>(QStringLiteral("btnBOOLPreviewTAB3"))};
  TColumn columns[] = {
      {pnlLeftT0, toggles[0], nullptr, pnlVideoHOLDER0, pnlVideoControlsHolder0, pnlGeneralInfoHolder0,
       SplitterLeftT0, "0"},
      {pnlLeftT1, toggles[1], nullptr, pnlVideoHOLDER1, pnlVideoControlsHolder1, pnlGeneralInfoHolder1,
       SplitterLeftT1, "1"},
      {pnlLeftT2, toggles[2], pnlFileStringgridHOLDER2, pnlVideoHOLDER2, pnlVideoControlsHolder2,
       pnlGeneralInfoHolder2, SplitterLeftT2, "2"},
      {pnlLeftT3, toggles[3], nullptr, pnlVideoHOLDER3, pnlVideoControlsHolder3, pnlGeneralInfoHolder3,
       SplitterLeftT3, "3"},
      {pnlLeftT4, btnBOOLPreviewTAB4, pnlFileStringgridHOLDER4, pnlVideoHOLDER4, pnlVideoControlsHolder4,
       pnlGeneralInfoHolder4, SplitterLeftT4, "4"}};
  for (TColumn& c : columns) {
    auto* column = qobject_cast<QBoxLayout*>(c.Left->layout());
    if (!column || column->indexOf(c.Video) < 0) continue;
    const int at = column->indexOf(c.Grid ? static_cast<QWidget*>(c.Grid) : c.Video);
    auto* s = Named(new QSplitter(Qt::Vertical, c.Left), (std::string("SplitterLeftT") + c.Name).c_str());
    s->setChildrenCollapsible(false);
    auto* pane = Named(new TPanel(s), (std::string("pnlPreviewPaneT") + c.Name).c_str());
    auto* pv = VBox(pane, 0, 2);
    // The button goes with the preview when it stands below the grid.
    const bool buttonBelowGrid = c.Grid && column->indexOf(c.Button) > column->indexOf(c.Grid);
    std::vector<QWidget*> inPane;
    if (buttonBelowGrid) inPane.push_back(c.Button);
    inPane.push_back(c.Video);
    inPane.push_back(c.Controls);
    if (c.Left == pnlLeftT3) inPane.push_back(FProcessingPage->PhotoView());  // the photo view of the processing tab
    for (QWidget* w : inPane) {
      column->removeWidget(w);
      const bool grows = w == c.Video || w == FProcessingPage->PhotoView();
      pv->addWidget(w, grows ? 1 : 0, w == c.Button ? Qt::AlignLeft : Qt::Alignment());
    }
    if (c.Grid) {
      column->removeWidget(c.Grid);
      s->addWidget(c.Grid);
    }
    s->addWidget(pane);
    column->removeWidget(c.Info);
    s->addWidget(c.Info);
    column->insertWidget(std::max(0, at), s, 1);
    // Only the panes beside the preview follow the column's height.
    for (int i = 0; i < s->count(); ++i) s->setStretchFactor(i, s->widget(i) == pane ? 0 : 1);
    // At first the preview shows a 16:9 picture of the column's first width.
    const int preview = SixteenByNineHeight(310) + c.Controls->height() + pv->spacing();
    s->setSizes(c.Grid ? QList<int>{300, preview, 200} : QList<int>{preview, 300});
    c.Splitter = s;
  }
}

