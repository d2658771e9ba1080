#pragma once
// A read-only hex view: an offset gutter, the bytes as hex pairs and as
// characters, 16 or 8 bytes per row. The gutter counts from a base offset
// (the file offset of the first byte shown), in hex ("0x0000") or decimal
// ("0000"). A caret and a selection move by mouse and keys; every change of
// them emits SelectionChanged().
#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>

#include <cstdint>

class THexView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  enum class TOffsetForm { Hex, Decimal };

  explicit THexView(QWidget* parent = nullptr);

  void SetData(const QByteArray& bytes);  // caret to 0, no selection
  const QByteArray& Data() const { return FData; }
  void Clear() { SetData({}); }
  // Keeps the first `count` bytes.
  void Truncate(int count);

  void SetBytesPerRow(int count);  // 8 or 16
  int BytesPerRow() const { return FBytesPerRow; }
  void SetBaseOffset(int64_t offset);
  int64_t BaseOffset() const { return FBaseOffset; }
  void SetOffsetForm(TOffsetForm form);
  TOffsetForm OffsetForm() const { return FOffsetForm; }
  // The gutter text of the row that starts at byte `index` of the data.
  QString OffsetText(int64_t index) const;
  // Wide enough for a row of bytes with a gutter of six characters.
  QSize sizeHint() const override;

  int CaretPosition() const { return FCaret; }
  void SetCaret(int position);
  // Selects bytes first..last (inclusive, in either order); the caret goes to last.
  void SetSelection(int first, int last);
  bool HasSelection() const { return FSelecting && !FData.isEmpty(); }
  // The first selected byte, or the caret when nothing is selected.
  int SelectionStart() const;
  int SelectionCount() const;  // 0 when nothing is selected
  QByteArray SelectedBytes() const;
  // Two upper-case hex digits per selected byte, no separators.
  QString SelectedHexText() const;

 signals:
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int RowCount() const;
  int VisibleRows() const;
  int CharWidth() const;
  int RowHeight() const;
  int GutterChars() const;
  int HexX() const;
  int TextX() const;
  // The byte under a viewport point, or -1.
  int ByteAt(const QPoint& point) const;
  void MoveCaret(int position, bool extend);
  void EnsureCaretVisible();
  void UpdateScrollBars();

  QByteArray FData;
  int FBytesPerRow = 16;
  int64_t FBaseOffset = 0;
  TOffsetForm FOffsetForm = TOffsetForm::Hex;
  int FCaret = 0;
  int FAnchor = 0;
  bool FSelecting = false;
};
