// Switching pages, moving the shared controls to the page shown (with the
// page's column view) and the tutorial callouts.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/shell/Dialogs.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/shell/MainMenu.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/dates/DatesPage.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/shell/MenuHintWindow.h"
#include "ui/shell/ColumnViews.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/locations/LocationsPage.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/viewer/GeneralInfoGrid.h"
#include "ui/viewer/Preview.h"
#include "ui/viewer/VideoPreview.h"
#include "model/MediaFile.h"

int TForm1::CurrentPage() const { return ShadowPagecontrol->currentIndex(); }

void TForm1::MoveInto(QWidget* control, QWidget* holder) {
  if (!control || !holder || control->parentWidget() == holder) return;
  control->setParent(holder);
  if (QLayout* l = holder->layout()) l->addWidget(control);
  control->show();
}

void TForm1::ShowTab(int index) {
  if (index < 0 || index >= ShadowPagecontrol->count()) return;
  if (ShadowPagecontrol->currentIndex() != index) {
    ShadowPagecontrol->setCurrentIndex(index);
    ArrangeTabPanels(index);
    HighlightTabButton(index);
  }
  PlaceTutorialCallouts();
  // The file grid of the dates page and of the locations page is filled
  // when its page is shown (every road to a page comes here), as the
  // process list is: a load or a change seen on another page does not
  // fill a grid nobody sees.
  FillMainGrid();
  if (index == 0) FDatesPage->FillDatesGrid();
  if (index == 1) FLocationsPage->FillLocationGrid();
  if (index == 2) FMetadataPage->ShowMetadataTab(FCurrentFile);
  if (index == 4) {
    FBoxesPage->ShowAtomTab(FCurrentFile);
    FBoxesPage->SizeInterpretationGrid();
  }
  if (index == 3) FProcessingPage->PrepareProcessList();
  FPreview->FollowPage(index);  // preview controls and size
  FGeneralInfo->ShowFile(FCurrentFile);
  QCoreApplication::processEvents();
}

void TForm1::RefreshCurrentTab() { ShowTab(CurrentPage()); }

// The one path every view follows when the current file changes (a click,
// a load, a removal, a sort): the page's own views, then the views shown
// on every page (general information, player controls, preview size).
void TForm1::RefreshFileViews() {
  const int page = CurrentPage();
  if (page == 2) FMetadataPage->ShowMetadataTab(FCurrentFile);
  if (page == 4) FBoxesPage->ShowAtomTab(FCurrentFile);
  // The processing tab's photo view shows photos only; a video (or no file)
  // leaves the preview to the player.
  if (!FCurrentFile || FCurrentFile->IsMP4) FProcessingPage->HidePhotoView();
  FPreview->FollowCurrentFile();
  FGeneralInfo->ShowFile(FCurrentFile);
  emit CurrentFileChanged(FCurrentFile);
}

void TForm1::ArrangeTabPanels(int index) {
  struct THolders { TPanel* Controls; TPanel* Grid; TPanel* Info; TPanel* Video; };
  const THolders holders[] = {
      {pnlVideoControlsHolder0, pnlFileStringgridHOLDER0, pnlGeneralInfoHolder0, pnlVideoHOLDER0},
      {pnlVideoControlsHolder1, pnlFileStringgridHOLDER1, pnlGeneralInfoHolder1, pnlVideoHOLDER1},
      {pnlVideoControlsHolder2, pnlFileStringgridHOLDER2, pnlGeneralInfoHolder2, pnlVideoHOLDER2},
      {pnlVideoControlsHolder3, nullptr, pnlGeneralInfoHolder3, pnlVideoHOLDER3},
      {pnlVideoControlsHolder4, pnlFileStringgridHOLDER4, pnlGeneralInfoHolder4, pnlVideoHOLDER4},
      {pnlVideoControlsHolder5, pnlFileStringgridHOLDER5, pnlGeneralInfoHolder5, pnlVideoHOLDER5},
      {nullptr, pnlFileStringgridHOLDER6, nullptr, nullptr}};
  if (index >= 0 && index < static_cast<int>(std::size(holders))) {
    const THolders& h = holders[index];
    MoveInto(FPreview->ControlBar(), h.Controls);
    MoveInto(sgMain, h.Grid);
    MoveInto(FGeneralInfo, h.Info);
    if (h.Video) FPreview->PlacePlayerIn(h.Video);
  }
  if (index == 0 || index == 1) {
    if (FTimeSourceHeader) FTimeSourceHeader->Update();
    FLocationsPage->UpdateSourceBoxes();
  }
  FColumnViews->SetCurrentColumnVisibilities(index);
}

void TForm1::HighlightTabButton(int index) {
  for (QToolButton* b : {TabButton0, TabButton1, TabButton2, TabButton3, TabButton4, TabButton5, TabButton6,
                         TabButton7})
    b->setChecked(b->property("tag").toInt() == index);
}

void TForm1::MainTABButtonClick(int tag) { ShowTab(tag); }

bool IsWorkingControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLabel*>(w) ||
         qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
         qobject_cast<const TShape*>(w) || qobject_cast<const TVideoPreview*>(w);
}

namespace {

// The places of the visible controls under root, in top's coordinates; the
// skipped widgets and their children are left out.
void CollectControls(const QWidget* root, const QWidget* top, const std::vector<const QWidget*>& skipped,
                     std::vector<QRect>& out) {
  for (QObject* o : root->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisible()) continue;
    if (std::find(skipped.begin(), skipped.end(), w) != skipped.end()) continue;
    if (IsWorkingControl(w))
      out.push_back(QRect(w->mapTo(top, QPoint(0, 0)), w->size()));
    else
      CollectControls(w, top, skipped, out);
  }
}

}  // namespace

void TForm1::PlaceTutorialCallouts() {
  // The page each callout stands on (-1: every page). Each is shown or
  // hidden once: a callout shown and hidden again at once still repaints
  // what it stood over.
  const struct {
    TPanel* Callout;
    int Page;
  } callouts[] = {{tutHint1, -1}, {tutHint2, 0}, {tutHint3, 0}, {tutHint4, -1}, {tutHint5, 3}, {tutHint6, 3}};
  const bool on = Option("optmiTutorial1Show");
  const int page = CurrentPage();
  for (const auto& c : callouts) c.Callout->setVisible(on && (c.Page < 0 || c.Page == page));
  if (!on) return;

  // The processing page's target row makes room for callouts 5 and 6
  // beside their buttons; the row is laid out before they are placed.
  QWidget* room5 = findChild<QWidget*>(QStringLiteral("pnlTutHint5Place"));
  QWidget* room6 = findChild<QWidget*>(QStringLiteral("pnlTutHint6Place"));
  for (auto [room, c] : {std::pair{room5, tutHint5}, std::pair{room6, tutHint6}}) {
    if (!room) continue;
    room->setFixedSize(c->size());
    room->setVisible(c->isVisible());
  }
  if (room5 && room5->parentWidget() && room5->parentWidget()->layout()) room5->parentWidget()->layout()->activate();

  // What the callouts must not cover: every visible control and the menu
  // titles. Each callout takes the first of its places that is free and
  // inside the window; when none is, the first.
  std::vector<const QWidget*> skipped;
  for (const auto& c : callouts) skipped.push_back(c.Callout);
  if (FMenuHintWindow) skipped.push_back(FMenuHintWindow);
  std::vector<QRect> taken;
  CollectControls(this, this, skipped, taken);
  const QPoint bar = FMainMenu->mapTo(this, QPoint(0, 0));
  QRect titles;
  for (QAction* a : FMainMenu->actions())
    if (a->isVisible()) {
      const QRect r = FMainMenu->actionGeometry(a).translated(bar);
      taken.push_back(r);
      titles |= r;
    }
  auto at = [this](QWidget* anchor) { return QRect(anchor->mapTo(this, QPoint(0, 0)), anchor->size()); };
  auto place = [&](TPanel* c, std::initializer_list<QPoint> places) {
    if (!c->isVisible()) return;
    QPoint chosen = *places.begin();
    for (const QPoint& p : places) {
      const QRect r(p, c->size());
      if (rect().contains(r) &&
          std::none_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(r); })) {
        chosen = p;
        break;
      }
    }
    c->move(chosen);
    taken.push_back(QRect(chosen, c->size()));
  };
  auto inBar = [&](TPanel* c, int x) {
    return QPoint(x, std::max(bar.y(), bar.y() + (FMainMenu->height() - c->height()) / 2));
  };

  const QRect top = at(pnlTop);
  place(tutHint1, {inBar(tutHint1, titles.right() + 12), QPoint(top.x(), top.y() + 5)});
  const QRect cb = at(pnlSGCheckBoxes1);
  const QRect tools = at(FDatesPage->LastGridTool());  // the last of the tools over the main grid
  place(tutHint2, {QPoint(cb.x() + 15, cb.y() - 3), QPoint(cb.x() + 15, cb.bottom() + 1 - tutHint2->height()),
                   QPoint(tools.right() + 12, tools.y() + (tools.height() - tutHint2->height()) / 2)});
  const QRect dt = at(FDatesPage->DesiredTimePanel());
  place(tutHint3, {QPoint(dt.right() + 10, dt.y() + (dt.height() - tutHint3->height()) / 2),
                   QPoint(dt.x() - tutHint3->width() - 10, dt.y() - tutHint3->height() + 21)});
  const QRect t3 = at(TabButton3);
  place(tutHint4, {inBar(tutHint4, t3.x()), QPoint(t3.right() - 10, t3.y() + (t3.height() + 1) / 2 - 20)});
  const QRect sel = at(FProcessingPage->SelectFolderButton());
  place(tutHint5, {room5 ? at(room5).topLeft() : QPoint(sel.x() - tutHint5->width() - 4, sel.y()),
                   QPoint(sel.x() - tutHint5->width() + 15, sel.bottom() + 6)});
  const QRect go = at(FProcessingPage->GoButton());
  place(tutHint6, {room6 ? at(room6).topLeft() : QPoint(go.x() - tutHint6->width() - 4, go.y()),
                   QPoint(go.x() - tutHint6->width() + 4, go.y() + 5)});
  for (const auto& c : callouts)
    if (c.Callout->isVisible()) c.Callout->raise();
}
