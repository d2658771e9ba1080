// The boxes tab's raw bytes: loading a box's bytes into the hex view, the
// value interpretation at the caret and the copies of the selection.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "model/DisplayTexts.h"
#include "model/StreamTexts.h"
#include "model/MediaFile.h"
#include "model/Streams.h"
#include "platform/FileTimes.h"
#include "platform/RuntimeText.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/boxes/BoxInspectorLogic.h"
#include "ui/shell/Dialogs.h"
#include "ui/widgets/HexView.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/boxes/ValueInterpretationLogic.h"
#include "ui/widgets/ModelTexts.h"

void TBoxesPage::ShowAtomBytes(size_t index, TMP4File& file) {
  THexView* hex = MPHex;
  const TAtom& atom = file.Atoms[index];
  QByteArray bytes;
  try {
    // The source is opened read-only and read no further than it reaches now.
    TFileReadStream source(file.FileName);
    const int64_t size = source.Size();
    const int64_t count = AtomBytesToShow(atom, size, cbShowOnlyTheAtom->isChecked());
    bytes.resize(static_cast<qsizetype>(count));
    if (count > 0) {
      source.Seek(atom.Position);
      bytes.resize(static_cast<qsizetype>(source.Read(bytes.data(), static_cast<size_t>(count))));
    }
    // The box list is the file's as it was loaded; the bytes are read now.
    const std::span<const uint8_t> shown(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                         static_cast<size_t>(bytes.size()));
    if (count == 0 && atom.Position >= size)
      FHost->ShowMessageLine(QStringLiteral("The file ends before this atom; it has changed since it was loaded."),
                            1, false);
    else if (!AtomBytesAsLoaded(atom, {file.FileSize, file.LoadedModificationNs}, {size, platform::FileStampOf(file.FileName).ModificationNs},
                                shown))
      FHost->ShowMessageLine(QStringLiteral("The file has changed since it was loaded: the bytes shown are the ones "
                                            "it holds now, the atoms are the ones it held then."),
                             1, false);
  } catch (const EStreamError& e) {
    FHost->ShowMessageLine(QStringLiteral("Cannot read the atom's bytes: ") + Text(e.what()), 0,
                           false);
    bytes.clear();
  }
  hex->SetBaseOffset(atom.Position);
  hex->SetData(bytes);
}

void TBoxesPage::cbHexDecOffsetClick() {
  const auto form = cbHexDecOffset->isChecked() ? THexView::TOffsetForm::Decimal : THexView::TOffsetForm::Hex;
  MPHex->SetOffsetForm(form);
  MPHexSub->SetOffsetForm(form);
}

void TBoxesPage::cbShowOnlyTheAtomChange() { TVSelectionChanged(); }

void TBoxesPage::MPHexSelectionChanged() {
  if (!FFile) return;
  const THexView* hex = MPHex;
  const int start = hex->SelectionStart();
  edtHexOffset->setText(QString::number(start));
  const int count = std::clamp(static_cast<int>(hex->Data().size()) - start, 0, kInterpretationBufferSize);
  std::array<uint8_t, kInterpretationBufferSize> buffer{};
  if (count > 0) std::memcpy(buffer.data(), hex->Data().constData() + start, static_cast<size_t>(count));
  InterpretHexSelection(buffer.data(), count);
}

void TBoxesPage::InterpretHexSelection(const unsigned char* buffer32, int count) {
  std::array<uint8_t, kInterpretationBufferSize> buffer{};
  std::memcpy(buffer.data(), buffer32, buffer.size());
  THexView* sub = MPHexSub;
  {
    const QSignalBlocker block(sub);
    sub->SetData(QByteArray(reinterpret_cast<const char*>(buffer.data()), std::min(count, 8)));
  }
  SGInterpretedValues->SetRowCount(1);
  SGInterpretedValues->SetRowCount(9);
  int r = 1;
  for (const auto& row : InterpretationRows(buffer, count)) {
    for (int c = 0; c < 5; ++c) SGInterpretedValues->SetCells(c, r, Text(row[static_cast<size_t>(c)]));
    ++r;
  }
}

void TBoxesPage::SizeInterpretationGrid() {
  TStringGrid* g = SGInterpretedValues;
  if (g->RowCount() < 2) return;
  g->setUpdatesEnabled(false);
  QStringList kept;
  // The widest text a value cell can hold: a box time, the 64-bit extremes
  // or a double with a three-digit exponent, whichever this font draws widest.
  const QString candidates[] = {
      Text(FormatDateTime("yyyy-mm-dd hh:nn:ss", EncodeDate(2040, 12, 28) + EncodeTime(23, 59, 59, 0))),
      QStringLiteral("-9223372036854775808"), QStringLiteral("18446744073709551615"),
      QStringLiteral("-8.88888888888E+308"),
      // A negative single between 1E-5 and 1E-4 in fixed notation: 15 digits after four zeros.
      QStringLiteral("-0.0000888888888888888")};
  QString widest;
  for (const QString& c : candidates)
    if (g->fontMetrics().horizontalAdvance(c) > g->fontMetrics().horizontalAdvance(widest)) widest = c;
  for (int c = 1; c < g->ColCount(); ++c) {
    kept << g->Cells(c, 1);
    g->SetCells(c, 1, widest);
  }
  g->resizeColumnsToContents();
  g->resizeRowsToContents();
  int width = 2 * g->frameWidth(), height = 2 * g->frameWidth() + g->horizontalHeader()->sizeHint().height();
  for (int c = 0; c < g->ColCount(); ++c) width += g->columnWidth(c);
  for (int r = 0; r < g->rowCount(); ++r) height += g->rowHeight(r);
  // Its whole width where the page has room for it; a window made narrower
  // than that scrolls the grid instead of growing past the screen.
  g->setFixedHeight(height);
  g->setMaximumWidth(width);
  g->setMinimumWidth(std::min(width, 240));
  GiveTheValuesTheirWidth();
  for (int c = 1; c < g->ColCount(); ++c) g->SetCells(c, 1, kept[c - 1]);
  g->setUpdatesEnabled(true);
}

void TBoxesPage::bntSelectionHexToClipboardClick() {
  const THexView* hex = MPHex;
  if (!hex->HasSelection()) {
    Dialogs::InfoDialog(window(), QStringLiteral("No selection was made.."), false);
    return;
  }
  std::string text = hex->SelectedHexText().toStdString();
  if (tbHexCopyTabbed->isChecked()) text = HexPairsToTabbedText(text);
  QApplication::clipboard()->setText(Text(text));
}

void TBoxesPage::bntSelectionTextToClipboardClick() {
  const THexView* hex = MPHex;
  if (!hex->HasSelection()) {
    Dialogs::InfoDialog(window(), QStringLiteral("No selection was made.."), false);
    return;
  }
  const QByteArray bytes = hex->SelectedBytes();
  std::string text = AnsiToUtf8(ReplaceNonPrintable(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), "."));
  if (tbTextCopyTabbed->isChecked()) text = CharsToTabbedText(text);
  QApplication::clipboard()->setText(Text(text));
}
