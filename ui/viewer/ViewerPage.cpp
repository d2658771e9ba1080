#include "ui/viewer/ViewerPage.h"

#include <QBoxLayout>

#include <algorithm>

#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"

TViewerPage::TViewerPage(QWidget* tab) : QWidget(tab), FTab(tab) {
  setObjectName(QStringLiteral("pnlPreviewT5"));
  FColumn = VBox(this, 0, 2);
}

void TViewerPage::SetHolders(TPanel* video, TPanel* controls) {
  FVideo = video;
  FControls = controls;
  FVideo->setMinimumSize(125, 125);
  FVideo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  // The picture takes the column's height up to its own (the holder's
  // maximum); what is left goes below the control bar.
  FColumn->addWidget(FVideo, 100);
  FColumn->addWidget(FControls);
  FColumn->addStretch(1);
}

int TViewerPage::LimitPictureHeight(int height) {
  if (!FVideo) return height;
  // The room the page has above the control bar (the page's own height:
  // the maximum from the column beside it follows only later).
  const int room = FTab->height() - FControls->height() - FColumn->spacing();
  // As a maximum of a growing holder, not as its minimum: a minimum would
  // make the page (and so the window) at least that high.
  const int h = std::clamp(height, 125, std::max(125, room));
  if (FVideo->maximumHeight() != h) FVideo->setMaximumHeight(h);
  return h;
}

void TViewerPage::FollowColumnHeight(int height) { setMaximumHeight(std::max(1, height)); }

void TViewerPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit Resized();
}
