// Switching pages, moving the shared controls to the page shown, the column
// view of each page and the tutorial callouts.
#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QLayout>
#include <QTabWidget>
#include <QToolButton>

#include "ui/Dialogs.h"
#include "ui/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowWidgets.h"
#include "ui/CheckBoxHeader.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/VideoPreview.h"
#include "model/MyTypes.h"

int TForm1::CurrentPage() const { return ShadowPagecontrol->currentIndex(); }

// Moves a shared control into a page's holder, and does nothing if it is already there. A null
// holder means the page has no place for it, so the control stays with the page that had it last,
// as sgMain does on page 3.
void TForm1::MoveInto(QWidget* control, QWidget* holder) {
  if (!control || !holder || control->parentWidget() == holder) return;
  control->setParent(holder);
  if (QLayout* l = holder->layout()) l->addWidget(control);
  // Qt hides a widget when its parent changes, so it has to be shown again.
  control->show();
}

// An index outside the pages is ignored. The panels move only when the page really changes, but
// the views are filled on each call, which is what lets RefreshCurrentTab refresh the page by
// passing its own index.
void TForm1::ShowTab(int index) {
  if (index < 0 || index >= ShadowPagecontrol->count()) return;
  if (ShadowPagecontrol->currentIndex() != index) {
    ShadowPagecontrol->setCurrentIndex(index);
    ArrangeTabPanels(index);
    HighlightTabButton(index);
  }
  // Comes after the page switch, because the callouts are chosen by CurrentPage and not by the
  // index given here.
  PlaceTutorialCallouts();
  FillFileGrids();
  if (index == 2) FillMetadataTab();
  if (index == 4) {
    FBoxesPage->ShowAtomTab(FCurrentFile);
    FBoxesPage->SizeInterpretationGrid();
  }
  if (index == 3) PrepareProcessList();
  RefreshPreviewForTab(index);  // preview controls and size, general information
  // Handles waiting events such as layout and paint before returning. Other handlers can run
  // inside this call, so the current file or page may differ afterwards.
  QCoreApplication::processEvents();
}

void TForm1::RefreshCurrentTab() { ShowTab(CurrentPage()); }

// The one path every view follows when the current file changes (a click,
// a load, a removal, a sort): the page's own views, then the views shown
// on every page (general information, player controls, preview size).
void TForm1::RefreshFileViews() {
  // Unlike ShowTab, this neither refills the file grids nor prepares the process list; it only
  // follows the current file.
  const int page = CurrentPage();
  if (page == 2) FillMetadataTab();
  if (page == 4) FBoxesPage->ShowAtomTab(FCurrentFile);
  // The processing tab's photo view shows photos only; a video (or no file)
  // leaves the preview to the player.
  if (!FCurrentFile || FCurrentFile->IsMP4) {
    ClearPhotoView();
    Image2->hide();
  }
  if (!FCurrentFile) FVideoPreview->ClearPicture();
  RefreshPreviewForTab(page);
}

void TForm1::ArrangeTabPanels(int index) {
  struct THolders { TPanel* Controls; TPanel* Grid; TPanel* Info; TPanel* Video; };
  // The row number is the page index, so the rows must keep the order of the tabs. A nullptr marks
  // a control the page has no holder for: page 3 has no file grid, page 6 nothing but the grid.
  const THolders holders[] = {
      {pnlVideoControlsHolder0, pnlFileStringgridHOLDER0, pnlGenerelFineInfoHolder0, pnlVideoHOLDER0},
      {pnlVideoControlsHolder1, pnlFileStringgridHOLDER1, pnlGenerelFineInfoHolder1, pnlVideoHOLDER1},
      {pnlVideoControlsHolder2, pnlFileStringgridHOLDER2, pnlGenerelFineInfoHolder2, pnlVideoHOLDER2},
      {pnlVideoControlsHolder3, nullptr, pnlGenerelFineInfoHolder3, pnlVideoHOLDER3},
      {pnlVideoControlsHolder4, pnlFileStringgridHOLDER4, pnlGenerelFineInfoHolder4, pnlVideoHOLDER4},
      {pnlVideoControlsHolder5, pnlFileStringgridHOLDER5, pnlGenerelFineInfoHolder5, pnlVideoHOLDER5},
      {nullptr, pnlFileStringgridHOLDER6, nullptr, nullptr}};
  if (index >= 0 && index < static_cast<int>(std::size(holders))) {
    const THolders& h = holders[index];
    MoveInto(pnlVideoControls, h.Controls);
    MoveInto(sgMain, h.Grid);
    MoveInto(sgGeneralInfo, h.Info);
    if (h.Video) PlacePlayerInHolder(h.Video);
  }
  if (index == 0 || index == 1) {
    if (FTimeSourceHeader) FTimeSourceHeader->Update();
    if (FGeotagSourceHeader) FGeotagSourceHeader->Update();
  }
  // Needed at each switch because all pages share the one main grid, while each has its own set of
  // visible columns.
  SetCarrentColumnVisibilities(index);
}

void TForm1::HighlightTabButton(int index) {
  // The tag property holds the page index. A button without that property would read as 0 and
  // light up with page 0.
  for (QToolButton* b : {TabButton0, TabButton1, TabButton2, TabButton3, TabButton4, TabButton5, btnHiddenStuff1,
                         btnHiddenStuff2})
    b->setChecked(b->property("tag").toInt() == index);
}

void TForm1::MainTABButtonClick(int tag) { ShowTab(tag); }

void TForm1::optmiTutorial1ShowClick() { PlaceTutorialCallouts(); }

void TForm1::PlaceTutorialCallouts() {
  TPanel* callouts[] = {tutHint1, tutHint2, tutHint3, tutHint4, tutHint5, tutHint6};
  const bool on = optmiTutorial1Show->isChecked();
  // All callouts follow the option first; then 2 and 3 are limited to page 0, and 5 and 6 to page
  // 3. Callouts 1 and 4 stay on for each page.
  for (TPanel* c : callouts) c->setVisible(on);
  if (!on) return;
  const int page = CurrentPage();
  tutHint2->setVisible(page == 0);
  tutHint3->setVisible(page == 0);
  tutHint5->setVisible(page == 3);
  tutHint6->setVisible(page == 3);
  QWidget* client = centralWidget();
  // Gives the anchor's top left corner in window coordinates, going through the central widget.
  // mapTo requires its target to be an ancestor, so the anchors must lie inside the central
  // widget.
  auto at = [this, client](QWidget* anchor) { return client->mapTo(this, anchor->mapTo(client, QPoint(0, 0))); };
  const QPoint top = at(pnlTop);
  tutHint1->move(top.x(), top.y() + 5);
  const QPoint cb = at(pnlSGCheckBoxes1);
  tutHint2->move(cb.x() + 15, cb.y() - 3);
  const QPoint dt = at(pnlDesiredTime);
  tutHint3->move(dt.x() - tutHint3->width() - 10, dt.y() - tutHint3->height() + 21);
  const QPoint t3 = at(TabButton3);
  // Measured from half the button's height, rounded up: a height of 31 gives 16, less 20, so the
  // callout starts 4 pixels above the button's top.
  tutHint4->move(t3.x() + TabButton3->width() - 10, t3.y() + (TabButton3->height() + 1) / 2 - 20);
  const QPoint sel = at(btnSelectTargetFolder);
  tutHint5->move(sel.x() - tutHint5->width() + 15, sel.y() + btnSelectTargetFolder->height() + 5);
  const QPoint go = at(btnGoProcess);
  tutHint6->move(go.x() - tutHint6->width() + 4, go.y() + 5);
  // Raised last so that they lie over their sibling widgets. isVisible is also false while the
  // window itself is hidden.
  for (TPanel* c : callouts)
    if (c->isVisible()) c->raise();
}

// ---- column views ----

void TForm1::SetDefaultColumnVisibilities(int view) {
  // A view without an option list leaves the columns as they are.
  if (view < 0 || view >= static_cast<int>(FColumnOptions.size())) return;
  const TColumnOptionList& options = FColumnOptions[static_cast<std::size_t>(view)];
  if (options.Count() != sgMain->ColCount()) Dialogs::ShowMessage(this, QStringLiteral("Weird...default"));
  // Applied up to the shorter of the two lists.
  const int n = std::min(options.Count(), sgMain->ColCount());
  // With 20 options and 22 columns, columns 20 and 21 keep their present state.
  for (int i = 0; i < n; ++i) sgMain->setColumnHidden(i, !options.Items(i).DefaultVisible);
}

// Applies the CurrentVisible flags, where SetDefaultColumnVisibilities applies DefaultVisible. A
// count mismatch is reported but does not stop the work.
void TForm1::SetCarrentColumnVisibilities(int view) {
  if (view < 0 || view >= static_cast<int>(FColumnOptions.size())) return;
  const TColumnOptionList& options = FColumnOptions[static_cast<std::size_t>(view)];
  if (options.Count() != sgMain->ColCount())
    Dialogs::ShowMessage(this, QStringLiteral("Weird...SetCarrentColumnVisibilities"));
  const int n = std::min(options.Count(), sgMain->ColCount());
  for (int i = 0; i < n; ++i) sgMain->setColumnHidden(i, !options.Items(i).CurrentVisible);
  // Must follow the loop, which sets the hidden state of the columns outright and would undo what
  // is hidden here.
  AutoHideEmptyColumns(sgMain);
}


