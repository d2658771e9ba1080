#pragma once
// TCheckBoxHeader: a row of check boxes laid over the header cells of a
// grid, of which at most one is checked; the user picks a column by ticking
// the box above it.
//
// One box per grid column, in column order. Boxes of columns 0 and 1 and of
// hidden columns exist but are not shown; each shown box stands on the panel
// at the middle of its column's header cell. A click checks the clicked box
// only when exactly the required modifier keys are held (none by default;
// the location-source row requires Ctrl), otherwise it clears the row; either
// way Changed() is emitted afterwards. SetChecked() does not emit.
//
// The boxes follow the grid: Update() brings them in step with its columns
// (callers do so after a fill of the grid; boxes that stand are kept), and
// resizing, moving or scrolling the grid's columns moves them along by itself.
#include <QCheckBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <vector>

class TStringGrid;

class TCheckBoxHeader : public QObject {
  Q_OBJECT

 public:
  explicit TCheckBoxHeader(QObject* parent = nullptr);
  ~TCheckBoxHeader() override;

  // Set by the caller after construction (neither is owned).
  void SetPanel(QWidget* panel);
  void SetGrid(TStringGrid* grid);
  QWidget* Panel() const { return FPanel; }
  TStringGrid* Grid() const { return FGrid; }

  // The modifiers (of Shift, Ctrl, Alt, Meta) that must be held, and no others.
  Qt::KeyboardModifiers RequiredShiftState = Qt::NoModifier;

  // Brings the boxes in step after the grid's columns, sizes or scroll
  // position changed: one box per column (the boxes of the columns that were
  // there stay), the checked column stays checked. Without a grid nothing
  // happens.
  void Update();
  // Index of the first checked box, or -1; a found index is also kept.
  int32_t GetCheckedIndex();
  // Checks the box at index (when there is one) without emitting Changed();
  // returns GetCheckedIndex().
  int32_t SetChecked(int32_t index);
  // The click handler of every box (after a user's click on `sender`).
  void CheckBoxClick(QCheckBox* sender);

  int32_t CheckedIndex() const { return FCheckedIndex; }
  int BoxCount() const { return static_cast<int>(FBoxes.size()); }
  QCheckBox* Box(int index) const;

 signals:
  // After a user's click changed the selection; sender is this header.
  void Changed(TCheckBoxHeader* sender);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FreeBoxes(std::size_t from = 0);  // the boxes from index `from` on
  void PlaceBoxes();
  void SchedulePlace();
  void ConnectGrid();

  QPointer<QWidget> FPanel;
  QPointer<TStringGrid> FGrid;
  std::vector<QPointer<QCheckBox>> FBoxes;
  int32_t FCheckedIndex = -1;
  Qt::KeyboardModifiers FClickModifiers = Qt::NoModifier;
  QPointer<QCheckBox> FClickBox;  // the box those modifiers were seen on
  bool FHaveClickModifiers = false;
  bool FPlaceScheduled = false;
  std::vector<QMetaObject::Connection> FGridConnections;
};
