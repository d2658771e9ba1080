/*
 * Draws a byte array as rows of offset, hex pairs and characters, and lets mouse and keys move a
 * caret or stretch a selection. User input ends in MoveCaret(), which clamps the position, sets
 * the anchor, scrolls the row into view and emits the signal. The scroll bars hold the origin,
 * rows vertically and pixels horizontally; paintEvent() and ByteAt() both work from it and from
 * HexX() and TextX(), so a change of the layout must reach both. Whatever alters the row count,
 * gutter width, font or viewport size has to be followed by UpdateScrollBars().
 */
#include "ui/widgets/HexView.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

THexView::THexView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void THexView::SetData(const QByteArray& bytes) {
  FData = bytes;
  FCaret = FAnchor = 0;
  FSelecting = false;
  verticalScrollBar()->setValue(0);
  UpdateScrollBars();
  viewport()->update();
  emit SelectionChanged();
}

void THexView::Truncate(int count) {
  if (count < 0 || count >= FData.size()) return;
  FData.truncate(count);
  // A caret or anchor beyond the cut lands on the last byte kept; with count 0 the inner max gives
  // 0 instead of -1.
  FCaret = std::min(FCaret, std::max(0, count - 1));
  FAnchor = std::min(FAnchor, std::max(0, count - 1));
  UpdateScrollBars();
  viewport()->update();
}

void THexView::SetBytesPerRow(int count) {
  // At least 1, because RowCount(), EnsureCaretVisible() and the Home and End keys divide by it.
  FBytesPerRow = std::max(1, count);
  UpdateScrollBars();
  viewport()->update();
}

void THexView::SetBaseOffset(int64_t offset) {
  FBaseOffset = offset;
  // A larger offset can have more digits, which widens the gutter and with it the width to scroll.
  UpdateScrollBars();
  viewport()->update();
}

void THexView::SetOffsetForm(TOffsetForm form) {
  FOffsetForm = form;
  UpdateScrollBars();
  viewport()->update();
}

// Pads to four digits and grows beyond that: 26 gives "0x001A" or "0026". The prefix is added
// after toUpper() so that its x stays lower case.
QString THexView::OffsetText(int64_t index) const {
  const auto offset = static_cast<qulonglong>(FBaseOffset + index);
  if (FOffsetForm == TOffsetForm::Hex)
    return QStringLiteral("0x") + QString::number(offset, 16).toUpper().rightJustified(4, QLatin1Char('0'));
  return QString::number(offset).rightJustified(4, QLatin1Char('0'));
}

QSize THexView::sizeHint() const {
  // The same sum as in UpdateScrollBars() with the gutter fixed at 8 characters: for 16 bytes, 8 +
  // 49 + 17 = 74 character widths, plus the half one before the hex pairs.
  const int width = 2 * frameWidth() + (8 + FBytesPerRow * 4 + 2) * CharWidth() + CharWidth() / 2;
  return {width + verticalScrollBar()->sizeHint().width(), 2 * frameWidth() + 8 * RowHeight()};
}

void THexView::SetCaret(int position) {
  FSelecting = false;
  MoveCaret(position, false);
}

// Both ends are clamped into the data. FSelecting is what marks a selection, so first equal to
// last selects one byte, while a caret moved without extending selects none.
void THexView::SetSelection(int first, int last) {
  if (FData.isEmpty()) return;
  const int n = static_cast<int>(FData.size());
  FAnchor = std::clamp(first, 0, n - 1);
  FCaret = std::clamp(last, 0, n - 1);
  FSelecting = true;
  EnsureCaretVisible();
  viewport()->update();
  emit SelectionChanged();
}

int THexView::SelectionStart() const { return HasSelection() ? std::min(FAnchor, FCaret) : FCaret; }

int THexView::SelectionCount() const { return HasSelection() ? std::abs(FCaret - FAnchor) + 1 : 0; }

QByteArray THexView::SelectedBytes() const { return FData.mid(SelectionStart(), SelectionCount()); }

QString THexView::SelectedHexText() const { return QString::fromLatin1(SelectedBytes().toHex().toUpper()); }

// Rounds up, so a partly filled last row counts: 17 bytes at 16 per row give (17 + 15) / 16 = 2,
// and no bytes give 0.
int THexView::RowCount() const { return (static_cast<int>(FData.size()) + FBytesPerRow - 1) / FBytesPerRow; }
int THexView::CharWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))); }
int THexView::RowHeight() const { return std::max(1, fontMetrics().height()); }
int THexView::VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

// Measured on the last byte's offset, the longest text the gutter can need while offsets are not
// negative, plus two characters of room: "0x0000" gives 8.
int THexView::GutterChars() const {
  const int64_t last = FData.isEmpty() ? 0 : FData.size() - 1;
  return static_cast<int>(OffsetText(last).size()) + 2;
}

int THexView::HexX() const { return GutterChars() * CharWidth() + CharWidth() / 2; }
// Each hex pair takes three characters, its blank included, and one more separates the two blocks:
// 49 characters after HexX() at 16 bytes per row.
int THexView::TextX() const { return HexX() + (FBytesPerRow * 3 + 1) * CharWidth(); }

void THexView::UpdateScrollBars() {
  // The largest value puts the last row at the bottom of the view; when all rows fit, the range is
  // 0 and there is nothing to scroll.
  verticalScrollBar()->setRange(0, std::max(0, RowCount() - VisibleRows()));
  verticalScrollBar()->setPageStep(VisibleRows());
  const int width = TextX() + (FBytesPerRow + 1) * CharWidth();
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void THexView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void THexView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Character width and row height come from the font, so the ranges computed before no longer
  // fit.
  if (event->type() == QEvent::FontChange) UpdateScrollBars();
}

void THexView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.color(QPalette::Base));
  const int cw = CharWidth(), rh = RowHeight(), ascent = fontMetrics().ascent();
  const int dx = -horizontalScrollBar()->value();
  const int firstRow = verticalScrollBar()->value();
  p.fillRect(QRect(0, 0, GutterChars() * cw + dx, viewport()->height()), pal.color(QPalette::AlternateBase));
  // With nothing selected the count is 0 and the last index falls one before the first (caret 5
  // gives 5..4), so no byte tests as selected below.
  const int selFirst = SelectionStart(), selLast = SelectionStart() + SelectionCount() - 1;
  const QColor text = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
  // One row more than fits whole, to fill a strip left at the bottom of the view.
  for (int r = 0; r <= VisibleRows(); ++r) {
    const int row = firstRow + r;
    if (row >= RowCount()) break;
    const int y = r * rh;
    const int64_t start = static_cast<int64_t>(row) * FBytesPerRow;
    p.setPen(pal.color(QPalette::PlaceholderText));
    p.drawText(dx + cw / 2, y + ascent, OffsetText(start));
    for (int i = 0; i < FBytesPerRow; ++i) {
      const int64_t at = start + i;
      if (at >= FData.size()) break;
      // Unsigned, since where char is signed a byte of 0x80 or more would turn negative and print
      // as a long number.
      const auto byte = static_cast<uint8_t>(FData[static_cast<int>(at)]);
      const QRect hexCell(dx + HexX() + i * 3 * cw, y, 2 * cw, rh);
      const QRect charCell(dx + TextX() + i * cw, y, cw, rh);
      const bool selected = at >= selFirst && at <= selLast;
      if (selected) {
        // The highlight covers the blank after a pair only when the next byte in the same row is
        // selected too, so it does not run past either end.
        p.fillRect(hexCell.adjusted(0, 0, i + 1 < FBytesPerRow && at < selLast ? cw : 0, 0),
                   pal.color(QPalette::Highlight));
        p.fillRect(charCell, pal.color(QPalette::Highlight));
      }
      if (at == FCaret && hasFocus() && !selected) {
        p.setPen(pal.color(QPalette::Highlight));
        p.drawRect(hexCell.adjusted(0, 0, -1, -1));
        p.drawRect(charCell.adjusted(0, 0, -1, -1));
      }
      p.setPen(selected ? pal.color(QPalette::HighlightedText) : text);
      p.drawText(hexCell.x(), y + ascent, QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
      p.drawText(charCell.x(), y + ascent, byte >= 32 && byte < 127 ? QString(QLatin1Char(char(byte)))
                                                                    : QStringLiteral("."));
    }
  }
}

// Reverses the layout of paintEvent(). The blank after a hex pair belongs to that pair, while the
// gutter, the gap between the blocks and places past the last byte give -1.
int THexView::ByteAt(const QPoint& point) const {
  const int cw = CharWidth();
  const int x = point.x() + horizontalScrollBar()->value();
  const int row = verticalScrollBar()->value() + point.y() / RowHeight();
  int column = -1;
  if (x >= HexX() && x < HexX() + FBytesPerRow * 3 * cw) column = (x - HexX()) / (3 * cw);
  else if (x >= TextX() && x < TextX() + FBytesPerRow * cw) column = (x - TextX()) / cw;
  if (column < 0 || point.y() < 0) return -1;
  const int64_t at = static_cast<int64_t>(row) * FBytesPerRow + column;
  return at < FData.size() ? static_cast<int>(at) : -1;
}

void THexView::MoveCaret(int position, bool extend) {
  if (FData.isEmpty()) return;
  position = std::clamp(position, 0, static_cast<int>(FData.size()) - 1);
  if (extend) {
    // The anchor is set only when a selection begins; later extending moves keep it and shift the
    // caret end alone.
    if (!FSelecting) FAnchor = FCaret;
    FSelecting = true;
  } else {
    FSelecting = false;
    FAnchor = position;
  }
  FCaret = position;
  EnsureCaretVisible();
  viewport()->update();
  emit SelectionChanged();
}

void THexView::EnsureCaretVisible() {
  const int row = FCaret / FBytesPerRow;
  QScrollBar* v = verticalScrollBar();
  if (row < v->value()) v->setValue(row);
  else if (row >= v->value() + VisibleRows()) v->setValue(row - VisibleRows() + 1);
}

void THexView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int at = ByteAt(event->position().toPoint());
  if (at >= 0) MoveCaret(at, event->modifiers() & Qt::ShiftModifier);
}

void THexView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const int at = ByteAt(event->position().toPoint());
  // A plain press has put the anchor on the pressed byte, so a drag selects from there. Moves
  // within the caret's byte are skipped to avoid needless repaints and signals.
  if (at >= 0 && at != FCaret) MoveCaret(at, true);
}

void THexView::keyPressEvent(QKeyEvent* event) {
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int page = VisibleRows() * FBytesPerRow;
  // Targets may lie outside the data, as MoveCaret() clamps them: with 16 bytes per row, Up from
  // byte 5 asks for -11 and goes to 0.
  switch (event->key()) {
    case Qt::Key_Left: MoveCaret(FCaret - 1, extend); break;
    case Qt::Key_Right: MoveCaret(FCaret + 1, extend); break;
    case Qt::Key_Up: MoveCaret(FCaret - FBytesPerRow, extend); break;
    case Qt::Key_Down: MoveCaret(FCaret + FBytesPerRow, extend); break;
    case Qt::Key_PageUp: MoveCaret(FCaret - page, extend); break;
    case Qt::Key_PageDown: MoveCaret(FCaret + page, extend); break;
    case Qt::Key_Home: MoveCaret(ctrl ? 0 : FCaret - FCaret % FBytesPerRow, extend); break;
    case Qt::Key_End:
      // Without Ctrl this is the row's last byte: from caret 20 at 16 per row, 20 - 4 + 15 = 31,
      // or the last byte of data when the row is shorter.
      MoveCaret(ctrl ? static_cast<int>(FData.size()) - 1 : FCaret - FCaret % FBytesPerRow + FBytesPerRow - 1,
                extend);
      break;
    // Returns before accept(), leaving the base class to decide on keys not handled here.
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}
