// The preview in the pages' holders: the control bar and its layout by its
// width, the pages' holders and toggles, and the height the player takes in
// a holder.
#include <QBoxLayout>
#include <QDial>
#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "model/MediaFile.h"
#include "ui/viewer/Preview.h"
#include "ui/viewer/VideoPreview.h"
#include "ui/viewer/VideoPreviewLogic.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"

namespace {

constexpr int kBarRowHeight = 34;  // the bar with the slider beside the buttons
constexpr int kBarSpacing = 2;

}  // namespace

void TPreview::BuildControlBar(QWidget* window) {
  FBar = Named(new TPanel(window), "pnlVideoControls");
  FBar->setFixedHeight(kBarRowHeight);
  FBar->hide();
  auto* rows = VBox(FBar, kBarSpacing, kBarSpacing);
  FButtonRow = new QHBoxLayout;
  FButtonRow->setSpacing(kBarSpacing);
  FSliderRow = new QHBoxLayout;
  FSliderRow->setSpacing(kBarSpacing);
  rows->addLayout(FButtonRow, 1);
  rows->addLayout(FSliderRow);
  struct TButton { QToolButton*& Member; const char* Name; QStyle::StandardPixmap Icon; const char* Hint; };
  TButton buttons[] = {{FSkipToStart, "btnSkipToStart", QStyle::SP_MediaSkipBackward, "To start"},
                       {FFastBackward, "bntFastBackward", QStyle::SP_MediaSeekBackward, "Back"},
                       {FPlayPause, "btnPlayPause", QStyle::SP_MediaPlay, "Play/Pause"},
                       {FStop, "btnStop", QStyle::SP_MediaStop, "Stop"},
                       {FFastForward, "btnFastForward", QStyle::SP_MediaSeekForward, "Forward"},
                       {FRepeat, "btnRepeat", QStyle::SP_BrowserReload, "Repeat"}};
  for (auto& b : buttons) {
    b.Member = Named(new QToolButton(FBar), b.Name);
    b.Member->setIcon(window->style()->standardIcon(b.Icon));
    b.Member->setAutoRaise(true);
    b.Member->setToolTip(QString::fromLatin1(b.Hint));
    FButtonRow->addWidget(b.Member);
  }
  FRepeat->setCheckable(true);
  FRepeat->setChecked(true);
  NEW_CONTROL(FPosition, "trkPosition2", QSlider, Qt::Horizontal, FBar);
  FPosition->setRange(0, 0);
  FPosition->setProperty("tag", 0);  // 1 while the user holds the slider
  FPosition->setToolTip(QStringLiteral("00:00:00"));
  FButtonRow->addWidget(FPosition, 1);
  NEW_CONTROL(FTime, "lblTime", QLabel, QStringLiteral("00:00:00"), FBar);
  FButtonRow->addWidget(FTime);
  NEW_CONTROL(FVolume, "rpbVolume", QDial, FBar);
  FVolume->setRange(1, 100);
  FVolume->setValue(50);
  FVolume->setFixedSize(30, 30);
  FVolume->setToolTip(QStringLiteral("Adjust volume"));
  FButtonRow->addWidget(FVolume);
  SetPlayState(2);
  // A holder takes the bar's height when the bar moves into it.
  FBar->installEventFilter(this);
}

void TPreview::FitControlBar() {
  const bool large = UseLargePlayerControls(FBar->width());
  const int icon = large ? 23 : 15;  // the two picture lists PlayerButtons23px and PlayerButtons15px
  for (QToolButton* b : FBar->findChildren<QToolButton*>()) b->setIconSize(QSize(icon, icon));
  FPosition->setFixedHeight(large ? 23 : 13);
  FVolume->setFixedSize(large ? 24 : 18, large ? 24 : 18);
  FBar->setProperty("largeControls", large);

  // What stands beside the slider in the button row, with the bar's margins.
  int beside = 2 * kBarSpacing;
  for (QWidget* w : std::initializer_list<QWidget*>{FSkipToStart, FFastBackward, FPlayPause, FStop, FFastForward,
                                                    FRepeat, FTime, FVolume})
    beside += w->sizeHint().width() + kBarSpacing;
  const bool ownRow = SliderOnOwnRow(FBar->width(), beside);
  const bool onOwnRow = FSliderRow->indexOf(FPosition) >= 0;
  if (ownRow != onOwnRow) {
    const int at = FButtonRow->indexOf(FFastBackward) + 5;  // after the six buttons
    if (ownRow) {
      FButtonRow->removeWidget(FPosition);
      FButtonRow->insertStretch(at, 1);
      FSliderRow->addWidget(FPosition);
    } else {
      delete FButtonRow->takeAt(at);  // the stretch
      FSliderRow->removeWidget(FPosition);
      FButtonRow->insertWidget(at, FPosition, 1);
    }
  }
  const int height = kBarRowHeight + (ownRow ? FPosition->height() + kBarSpacing : 0);
  if (FBar->height() != height || FBar->minimumHeight() != height) FBar->setFixedHeight(height);
  if (auto* holder = qobject_cast<TPanel*>(FBar->parentWidget()))
    if (holder->height() != height + 2 || holder->minimumHeight() != height + 2) holder->setFixedHeight(height + 2);
}

void TPreview::AddPage(int page, TPanel* video, TPanel* controls, QToolButton* toggle, THeightRule rule,
                       std::function<int(int)> limit) {
  FPages.push_back({page, video, controls, toggle, rule, std::move(limit)});
  if (toggle) {
    toggle->setCheckable(true);
    toggle->setChecked(true);
    const size_t index = FPages.size() - 1;
    connect(toggle, &QToolButton::clicked, this, [this, index] { TogglePreview(FPages[index]); });
  }
  if (video) connect(video, &TPanel::Resized, this, [this, video] { FitHolder(video); });
}

void TPreview::PlacePlayerIn(TPanel* holder) {
  // The player moves with the page once it has been shown for the first time.
  if (FFirstPreview || !holder) {
    FHost->DebugLog("vlcPlayer no handle yet");
    return;
  }
  if (FPlayer->parentWidget() != holder) {
    FPlayer->setParent(holder);
    FPlayer->show();
  }
  FitHolder(holder);
}

void TPreview::FitPage(int page) {
  for (const TPage& p : FPages)
    if (p.Page == page) FitHolder(p.Video);
}

int TPreview::PictureHeightForWidth(int width) const {
  const TMP4File* file = FHost->CurrentFile();
  if (!file) return -1;
  uint32_t w = 0, h = 0;
  ShownPictureSize(*file, w, h);
  return VideoHeightForWidth(width, w, h, file->PixelAspect);
}

void TPreview::FitHolder(TPanel* holder) {
  if (!holder) return;
  const auto page = std::find_if(FPages.begin(), FPages.end(), [holder](const TPage& p) { return p.Video == holder; });
  if (page == FPages.end()) return;
  int h = SixteenByNineHeight(holder->width());
  if (page->Rule == THeightRule::Picture ||
      (page->Rule == THeightRule::PictureWhenAutoAdjust && FHost->AutoAdjustPreviewHeight()))
    h = PictureHeightForWidth(holder->width());
  if (h == -1) return;
  if (page->Limit) {
    h = page->Limit(h);
  } else {
    const int maxHeight = holder->maximumHeight();
    if (maxHeight != 0 && maxHeight < QWIDGETSIZE_MAX && maxHeight < h) h = maxHeight;
  }
  // The page layouts share the column between the holder and the panels
  // below it, so the holder keeps the height its layout gives it and the
  // player takes the part of it that the picture needs.
  h = std::clamp(h, 0, std::max(holder->height(), holder->minimumHeight()));
  if (FPlayer->parentWidget() == holder) FPlayer->setGeometry(0, 0, holder->width(), h);
  holder->update();
  FPlayer->update();
}
