// Page 5 (viewer), the preview player and its control bar, the preview
// buttons of the other pages and the sizing of the video holders.
#include <QAction>
#include <algorithm>
#include <QBoxLayout>
#include <QDial>
#include <QLabel>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <string>
#include <vector>

#include "model/MediaFile.h"
#include "ui/MainWindow.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/widgets/MainWindowBuild.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/viewer/VideoPreview.h"
#include "ui/viewer/VideoPreviewControls.h"
#include "ui/viewer/VideoPreviewLogic.h"

void TForm1::BuildPageViewer() {
  NEW_CONTROL(pnlLeftT5, "pnlLeftT5", TPanel, TAB5_Viewer);
  auto* lv = VBox(pnlLeftT5, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER5, "pnlFileStringgridHOLDER5", TPanel, pnlLeftT5);
  VBox(pnlFileStringgridHOLDER5, 0, 0);
  NEW_CONTROL(pnlGenerelFineInfoHolder5, "pnlGenerelFineInfoHolder5", TPanel, pnlLeftT5);
  VBox(pnlGenerelFineInfoHolder5, 0, 0);
  lv->addWidget(pnlFileStringgridHOLDER5, 2);
  lv->addWidget(pnlGenerelFineInfoHolder5, 1);

  NEW_CONTROL(pnlPreviewT5, "pnlPreviewT5", TPanel, TAB5_Viewer);
  auto* pv = VBox(pnlPreviewT5, 0, 2);
  NEW_CONTROL(pnlVideoHOLDER5, "pnlVideoHOLDER5", TPanel, pnlPreviewT5);
  VBox(pnlVideoHOLDER5, 0, 0);
  pnlVideoHOLDER5->setMinimumSize(125, 125);
  pnlVideoHOLDER5->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  NEW_CONTROL(pnlVideoControlsHolder5, "pnlVideoControlsHolder5", TPanel, pnlPreviewT5);
  VBox(pnlVideoControlsHolder5, 0, 0);
  pnlVideoControlsHolder5->setFixedHeight(36);
  // The picture takes the column's height up to its own (the holder's
  // maximum); what is left goes below the control bar.
  pv->addWidget(pnlVideoHOLDER5, 100);
  pv->addWidget(pnlVideoControlsHolder5);
  pv->addStretch(1);
  SplitterT5 = NewPageSplitter(TAB5_Viewer, "SplitterT5", pnlLeftT5, pnlPreviewT5);
  BuildVideoPreview();
}

void TForm1::BuildVideoPreview() {
  // The player replaces the plain placeholder of the shared controls.
  delete vlcPlayer;
  FVideoPreview = Named(new TVideoPreview(this), "vlcPlayer");
  vlcPlayer = FVideoPreview;

  // The control bar's time label sits between the slider and the knob.
  NEW_CONTROL(lblTime, "lblTime", QLabel, QStringLiteral("00:00:00"), pnlVideoControls);
  if (auto* bar = qobject_cast<QBoxLayout*>(pnlVideoControls->layout()))
    bar->insertWidget(bar->indexOf(rpbVolume), lblTime);
  trkPosition2->setRange(0, 0);
  trkPosition2->setProperty("tag", 0);
  trkPosition2->setToolTip(QStringLiteral("00:00:00"));
  rpbVolume->setRange(1, 100);
  rpbVolume->setValue(50);
  rpbVolume->setToolTip(QStringLiteral("Adjust volume"));
  btnRepeat->setChecked(true);
  SetPlayState(2);

  // Preview buttons of pages 1 to 3, at the top of their left columns.
  struct TButton { QToolButton*& Member; const char* Name; TPanel* Left; };
  TButton more[] = {{btnBOOLPreviewTAB1, "btnBOOLPreviewTAB1", pnlLeftT1},
                    {btnBOOLPreviewTAB2, "btnBOOLPreviewTAB2", pnlLeftT2},
                    {btnBOOLPreviewTAB3, "btnBOOLPreviewTAB3", pnlLeftT3}};
  for (auto& b : more) {
    b.Member = Named(new QToolButton(b.Left), b.Name);
    SpeedButton(b.Member, QStringLiteral("Preview"), QStringLiteral("Show a preview of the current file"));
    b.Member->setCheckable(true);
    if (auto* column = qobject_cast<QBoxLayout*>(b.Left->layout())) column->insertWidget(0, b.Member, 0, Qt::AlignLeft);
  }
  QToolButton* previews[] = {btnBOOLPreviewTAB0, btnBOOLPreviewTAB1, btnBOOLPreviewTAB2, btnBOOLPreviewTAB3,
                             btnBOOLPreviewTAB4};
  for (int tab = 0; tab < 5; ++tab) {
    previews[tab]->setCheckable(true);
    previews[tab]->setChecked(true);
    connect(previews[tab], &QToolButton::clicked, this, [this, tab] { btnBOOLPreviewClick(tab); });
  }

  connect(FVideoPreview, &TVideoPreview::MediaPlayerOpening, this, &TForm1::vlcPlayerMediaPlayerOpening);
  connect(FVideoPreview, &TVideoPreview::MediaPlayerPlaying, this, &TForm1::vlcPlayerMediaPlayerPlaying);
  connect(FVideoPreview, &TVideoPreview::MediaPlayerLengthChanged, this, &TForm1::vlcPlayerMediaPlayerLengthChanged);
  connect(FVideoPreview, &TVideoPreview::MediaPlayerTimeChanged, this, &TForm1::vlcPlayerMediaPlayerTimeChanged);
  connect(FVideoPreview, &TVideoPreview::MediaPlayerEndReached, this, &TForm1::vlcPlayerMediaPlayerEndReached);
  connect(FVideoPreview, &TVideoPreview::MediaPlayerEncounteredError, this,
          &TForm1::vlcPlayerMediaPlayerEncounteredError);
  connect(tmrVideoDelay, &QTimer::timeout, this, &TForm1::tmrVideoDelayTriggered);
  connect(btnPlayPause, &QToolButton::clicked, this, &TForm1::btnPlayPauseClick);
  connect(btnStop, &QToolButton::clicked, this, &TForm1::btnStopClick);
  connect(btnSkipToStart, &QToolButton::clicked, this, &TForm1::btnSkipToStartClick);
  connect(btnRepeat, &QToolButton::clicked, this, &TForm1::btnRepeatClick);
  connect(optmiNeverShowVideoPreview, &QAction::triggered, this, &TForm1::optmiNeverShowVideoPreviewClick);
  connect(optmiAutoAdjustPreviewHeight, &QAction::triggered, this, &TForm1::optmiAutoAdjustPreviewHeightClick);
  for (TPanel* holder : {pnlVideoHOLDER0, pnlVideoHOLDER1, pnlVideoHOLDER2, pnlVideoHOLDER3, pnlVideoHOLDER4,
                         pnlVideoHOLDER5})
    connect(holder, &TPanel::Resized, this, [this, holder] { aPnlVideoHolderResize(holder); });
  connect(pnlPreviewT5, &TPanel::Resized, this, &TForm1::pnlPreviewT5Resize);
  connect(pnlLeftT5, &TPanel::Resized, this, &TForm1::pnlRightT5Resize);
  connect(pnlVideoControls, &TPanel::Resized, this, &TForm1::pnlVideoControlsResize);
  InstallPreviewMouseHandlers(*this);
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
  TColumn columns[] = {
      {pnlLeftT0, btnBOOLPreviewTAB0, nullptr, pnlVideoHOLDER0, pnlVideoControlsHolder0, pnlGenerelFineInfoHolder0,
       SplitterLeftT0, "0"},
      {pnlLeftT1, btnBOOLPreviewTAB1, nullptr, pnlVideoHOLDER1, pnlVideoControlsHolder1, pnlGenerelFineInfoHolder1,
       SplitterLeftT1, "1"},
      {pnlLeftT2, btnBOOLPreviewTAB2, pnlFileStringgridHOLDER2, pnlVideoHOLDER2, pnlVideoControlsHolder2,
       pnlGenerelFineInfoHolder2, SplitterLeftT2, "2"},
      {pnlLeftT3, btnBOOLPreviewTAB3, nullptr, pnlVideoHOLDER3, pnlVideoControlsHolder3, pnlGenerelFineInfoHolder3,
       SplitterLeftT3, "3"},
      {pnlLeftT4, btnBOOLPreviewTAB4, pnlFileStringgridHOLDER4, pnlVideoHOLDER4, pnlVideoControlsHolder4,
       pnlGenerelFineInfoHolder4, SplitterLeftT4, "4"}};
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

// ---- sizing ----

int TForm1::VideoHeightForWidth(int width) const {
  if (!FCurrentFile) return -1;
  return ::VideoHeightForWidth(width, FCurrentFile->Width, FCurrentFile->Height, FCurrentFile->PixelAspect);
}

void TForm1::aPnlVideoHolderResize(TPanel* holder) {
  if (!holder) return;
  int h = SixteenByNineHeight(holder->width());
  const bool followsVideo = holder == pnlVideoHOLDER0 || holder == pnlVideoHOLDER1 || holder == pnlVideoHOLDER3;
  if (optmiAutoAdjustPreviewHeight->isChecked() && followsVideo) h = VideoHeightForWidth(holder->width());
  if (holder == pnlVideoHOLDER5) h = VideoHeightForWidth(holder->width());
  if (h == -1) return;
  const int maxHeight = holder->maximumHeight();
  if (holder != pnlVideoHOLDER5 && maxHeight != 0 && maxHeight < QWIDGETSIZE_MAX && maxHeight < h) h = maxHeight;
  // The page layouts share the column between the holder and the panels
  // below it, so the holder keeps the height its layout gives it and the
  // player takes the part of it that the picture needs.
  if (holder == pnlVideoHOLDER5) {
    // The viewer page's holder takes the picture's height, as far as the
    // page has room for it above the control bar.
    // (The page's own height: the column's maximum follows it only later.)
    const int room = TAB5_Viewer->height() - pnlVideoControlsHolder5->height() - pnlPreviewT5->layout()->spacing();
    // As a maximum of a growing holder, not as its minimum: a minimum would
    // make the page (and so the window) at least that high.
    h = std::clamp(h, 125, std::max(125, room));
    if (holder->maximumHeight() != h) holder->setMaximumHeight(h);
  }
  h = std::clamp(h, 0, std::max(holder->height(), holder->minimumHeight()));
  if (vlcPlayer->parentWidget() == holder) vlcPlayer->setGeometry(0, 0, holder->width(), h);
  holder->update();
  vlcPlayer->update();
}

void TForm1::ResizePreviewForTab(int index) {
  TPanel* holders[] = {pnlVideoHOLDER0, pnlVideoHOLDER1, pnlVideoHOLDER2,    pnlVideoHOLDER3,
                       pnlVideoHOLDER4, pnlVideoHOLDER5, pnlVideoHOLDER_PARK};
  if (index >= 0 && index < 7) aPnlVideoHolderResize(holders[index]);
}

void TForm1::pnlPreviewT5Resize() { aPnlVideoHolderResize(pnlVideoHOLDER5); }

void TForm1::pnlRightT5Resize() { pnlPreviewT5->setMaximumHeight(std::max(1, pnlLeftT5->height())); }

void TForm1::optmiAutoAdjustPreviewHeightClick() { ResizePreviewForTab(CurrentPage()); }

void TForm1::pnlVideoControlsResize() {
  const bool large = UseLargePlayerControls(pnlVideoControls->width());
  const int icon = large ? 23 : 15;  // the two picture lists PlayerButtons23px and PlayerButtons15px
  for (QToolButton* b : pnlVideoControls->findChildren<QToolButton*>()) b->setIconSize(QSize(icon, icon));
  for (QSlider* s : pnlVideoControls->findChildren<QSlider*>()) s->setFixedHeight(large ? 23 : 13);
  for (QDial* d : pnlVideoControls->findChildren<QDial*>()) d->setFixedSize(large ? 24 : 18, large ? 24 : 18);
  pnlVideoControls->setProperty("largeControls", large);
}

void TForm1::PlacePlayerInHolder(TPanel* holder) {
  // The player moves with the page once it has been shown for the first time.
  if (FFirstPreview || !holder) {
    DebugLog("vlcPlayer no handle yet");
    return;
  }
  if (vlcPlayer->parentWidget() != holder) {
    vlcPlayer->setParent(holder);
    vlcPlayer->show();
  }
  aPnlVideoHolderResize(holder);
}

void TForm1::RefreshPreviewForTab(int index) {
  EnablePlayerControls();
  ResizePreviewForTab(index);
  FillGeneralInfo();
}
