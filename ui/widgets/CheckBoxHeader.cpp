/*
 * Keeps a row of check boxes on a panel, one per grid column, with at most one left checked.
 * Update matches the boxes to the column count and PlaceBoxes lines them up with the columns;
 * scrolling, resizing and moved columns reach it through SchedulePlace, which gathers them into
 * one pass. For a mouse click, eventFilter notes the modifier keys first, then CheckBoxClick
 * settles which box is checked and emits Changed. The grid and the panel have to be set before
 * Update for boxes to show.
 */
#include "ui/widgets/CheckBoxHeader.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include "ui/widgets/StringGridAdapter.h"
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// Just these four keys count when a click is compared with RequiredShiftState; other flags, such
// as the keypad's, are masked out.
constexpr Qt::KeyboardModifiers kShiftState =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}

TCheckBoxHeader::TCheckBoxHeader(QObject* parent) : QObject(parent) {}

TCheckBoxHeader::~TCheckBoxHeader() {
  for (auto& c : FGridConnections) disconnect(c);
  FPanel = nullptr;
  FGrid = nullptr;
  // The boxes are children of the panel, not of this object, so they would outlive it if they were
  // not freed here.
  FreeBoxes();
}

void TCheckBoxHeader::SetPanel(QWidget* panel) {
  FPanel = panel;
  if (FPanel) FPanel->installEventFilter(this);
}

void TCheckBoxHeader::SetGrid(TStringGrid* grid) {
  FGrid = grid;
  ConnectGrid();
}

void TCheckBoxHeader::ConnectGrid() {
  // Dropping the old connections first keeps a second call from doubling them and a former grid
  // from moving the boxes.
  for (auto& c : FGridConnections) disconnect(c);
  FGridConnections.clear();
  if (!FGrid) return;
  QHeaderView* h = FGrid->horizontalHeader();
  FGridConnections.push_back(
      connect(h, &QHeaderView::sectionResized, this, [this] { SchedulePlace(); }));
  FGridConnections.push_back(
      connect(h, &QHeaderView::sectionMoved, this, [this] { SchedulePlace(); }));
  FGridConnections.push_back(connect(FGrid->horizontalScrollBar(), &QScrollBar::valueChanged,
                                     this, [this] { SchedulePlace(); }));
  FGrid->installEventFilter(this);
}

QCheckBox* TCheckBoxHeader::Box(int index) const {
  if (index < 0 || index >= BoxCount()) return nullptr;
  return FBoxes[static_cast<std::size_t>(index)];
}

void TCheckBoxHeader::FreeBoxes(std::size_t from) {
  // A box may be freed from within its own click (a change handler that
  // rebuilds the header), so it goes at the next turn of the event loop.
  for (std::size_t i = from; i < FBoxes.size(); ++i) {
    QCheckBox* b = FBoxes[i];
    if (!b) continue;
    // The box lives on until the event loop turns, so its click and its events are cut off from
    // this object at once.
    b->disconnect(this);
    b->removeEventFilter(this);
    b->hide();
    b->deleteLater();
  }
  // With 5 boxes, from 3 keeps boxes 0 to 2. From 8 keeps all 5: without the min, resize would add
  // empty entries.
  FBoxes.resize(std::min(from, FBoxes.size()));
}

void TCheckBoxHeader::Update() {
  if (!FGrid) return;
  // Noted because rebuilt boxes start unchecked. SetChecked puts the check back at the end and
  // ignores the index if that column is gone.
  const int32_t index = GetCheckedIndex();
  // The boxes that stand on the panel stay (a fill of the grid updates the
  // header each time); boxes freed meanwhile or of another panel are made anew.
  if (std::any_of(FBoxes.begin(), FBoxes.end(),
                  [this](const QPointer<QCheckBox>& b) { return !b || b->parentWidget() != FPanel; }))
    FreeBoxes();
  FreeBoxes(static_cast<std::size_t>(std::max(0, FGrid->columnCount())));
  for (int i = BoxCount(); i < FGrid->columnCount(); ++i) {
    auto* box = new QCheckBox(FPanel);
    box->setObjectName(QStringLiteral("CheckBoxHeader%1").arg(i));
    box->setFocusPolicy(Qt::NoFocus);
    box->installEventFilter(this);
    // clicked comes from the user's clicks and not from setChecked, so the checks changed in code
    // do not lead back into CheckBoxClick.
    connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxClick(box); });
    FBoxes.emplace_back(box);
  }
  PlaceBoxes();
  if (index >= 0) SetChecked(index);
}

void TCheckBoxHeader::SchedulePlace() {
  if (FPlaceScheduled) return;
  FPlaceScheduled = true;
  QTimer::singleShot(0, this, [this] {
    // Lowered before placing, so a change that comes up meanwhile can schedule another pass.
    FPlaceScheduled = false;
    PlaceBoxes();
  });
}

void TCheckBoxHeader::PlaceBoxes() {
  if (!FGrid || !FPanel) {
    for (auto& b : FBoxes)
      if (b) b->hide();
    return;
  }
  QHeaderView* h = FGrid->horizontalHeader();
  const int viewLeft = FGrid->viewport()->geometry().left();
  const int viewRight = FGrid->viewport()->geometry().right();
  // Grid coordinates to panel coordinates (the two stand in one window).
  const bool sameWindow = FGrid->window() == FPanel->window();
  for (int i = 0; i < BoxCount(); ++i) {
    QCheckBox* box = FBoxes[static_cast<std::size_t>(i)];
    if (!box) continue;
    // The first two columns never show a box, but they have one, so that a box's index is its
    // column's index.
    if (i < 2 || i >= FGrid->columnCount() || FGrid->isColumnHidden(i)) {
      box->hide();
      continue;
    }
    const int sectionLeft = h->geometry().left() + h->sectionViewportPosition(i);
    // The box's left edge goes to the middle of the column: a section at 100 that is 75 wide gives
    // half 38 and x 138.
    const int half = static_cast<int>(std::lround(h->sectionSize(i) / 2.0));
    const int gridX = sectionLeft + half;
    int x = gridX;
    // The two widgets need a common ancestor for the mapping, here their window. In different
    // windows the grid's x is used as it is.
    if (sameWindow)
      x = FPanel->mapFrom(FPanel->window(), FGrid->mapTo(FGrid->window(), QPoint(gridX, 0))).x();
    box->adjustSize();
    const int y = std::max(0, (FPanel->height() - box->height()) / 2);
    box->move(x, y);
    // A column scrolled out of the grid's view, or so far that its box
    // would be cut off, shows no box.
    box->setVisible(gridX >= viewLeft && gridX + box->width() - 1 <= viewRight && x + box->width() <= FPanel->width());
  }
}

int32_t TCheckBoxHeader::GetCheckedIndex() {
  for (int i = 0; i < BoxCount(); ++i) {
    QCheckBox* box = FBoxes[static_cast<std::size_t>(i)];
    if (box && box->isChecked()) {
      FCheckedIndex = i;
      return i;
    }
  }
  return -1;
}

// An index out of range changes nothing; the result is the index checked afterwards, or -1 for
// none.
int32_t TCheckBoxHeader::SetChecked(int32_t index) {
  if (index >= 0 && index < BoxCount()) {
    if (QCheckBox* box = FBoxes[static_cast<std::size_t>(index)]) {
      for (auto& b : FBoxes)
        if (b && b != box) b->setChecked(false);  // at most one checked
      box->setChecked(true);
    }
  }
  return GetCheckedIndex();
}

void TCheckBoxHeader::CheckBoxClick(QCheckBox* sender) {
  // The noted modifiers count only for the box they were noted on. Otherwise, as for a click made
  // by key or from code, the keys held now are asked.
  Qt::KeyboardModifiers held = FHaveClickModifiers && FClickBox == sender
                                   ? FClickModifiers
                                   : QGuiApplication::keyboardModifiers();
  FHaveClickModifiers = false;
  for (auto& b : FBoxes)
    if (b) b->setChecked(false);
  FCheckedIndex = -1;
  // The keys must match exactly: if Ctrl is required, Ctrl+Shift leaves no box checked. As all
  // were unchecked above, a matching click on the checked box keeps it checked.
  if ((held & kShiftState) == (RequiredShiftState & kShiftState) && sender) sender->setChecked(true);
  GetCheckedIndex();
  emit Changed(this);
}

bool TCheckBoxHeader::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      // The modifiers of the click itself decide, not those of a later moment.
      if (auto* box = qobject_cast<QCheckBox*>(watched)) {
        FClickModifiers = static_cast<QMouseEvent*>(event)->modifiers();
        FClickBox = box;
        FHaveClickModifiers = true;
      }
      break;
    case QEvent::KeyPress:
      if (qobject_cast<QCheckBox*>(watched)) FHaveClickModifiers = false;
      break;
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Move:
      // The boxes are watched too, and PlaceBoxes moves and shows them; without this test each
      // pass would schedule the next one.
      if (watched == FGrid || watched == FPanel) SchedulePlace();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
