// The three file grids of the dates and locations pages: sgMain (every time
// and location source of each file), sgDates (the new times) and sgGeotag
// (the chosen locations). Their fills, hidden columns, grey-out, the shading
// of time differences, the reference frame, header hints and widths.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <array>

#include "model/CustomUtils.h"
#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/dates/DateCorrectionLogic.h"
#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/shell/ColumnViews.h"

namespace {

QColor FromTColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
TColor ToTColor(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }

QString Text(const std::string& s) { return QString::fromStdString(s); }
QString BaseName(const std::string& fileName) { return QFileInfo(Text(fileName)).fileName(); }

constexpr std::array<const char*, 8> kDatesTitles = {
    "#", "File Name", "New Time", "New Time (UTC)", "Mut. Offset", "Source time", "Changed", "Has valid TZ data"};
constexpr std::array<const char*, 6> kGeotagTitles = {"#",           "File name",   "Auto-or-New Geotag",
                                                      "Auto selected", "Source text", "IsTouched"};

// Paints over a cell after the grid's own drawing, as the window's rules say.
class TFileGridDelegate : public QStyledItemDelegate {
 public:
  TFileGridDelegate(TForm1* form, TStringGrid* grid) : QStyledItemDelegate(grid), FForm(form), FGrid(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int col = index.column();
    const int row = index.row() + 1;
    const QColor grey = FForm->GreyOutColor();
    const bool greyOut = grey.isValid();
    const bool selected = option.state & QStyle::State_Selected;
    QStyleOptionViewItem o(option);
    auto recolour = [&](const QColor& text) {
      if (selected) {
        o.palette.setColor(QPalette::HighlightedText, Qt::white);
      } else {
        painter->fillRect(option.rect, Qt::white);
        if (text.isValid()) o.palette.setColor(QPalette::Text, text);
      }
    };
    const int page = FForm->CurrentPage();
    if (FGrid == FForm->sgMain) {
      if ((page == 0 || page == 1) && greyOut) recolour(grey);
    } else if (FGrid == FForm->sgGeotag) {
      if (col >= 3) recolour(grey);
    } else if (FGrid == FForm->sgDates) {
      if (col == 4) {
        const QColor back = FForm->DifferenceCellColor(row);
        if (back.isValid()) {
          painter->fillRect(option.rect, back);
          o.backgroundBrush = back;
          if (FForm->optmiGreyOutNonFocus->isChecked()) o.palette.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
          if (selected) o.state &= ~QStyle::State_Selected;
        }
      } else if (col == 3 || col == 5) {
        recolour(grey);
      }
    }
    QStyledItemDelegate::paint(painter, o, index);
    if (FGrid == FForm->sgDates && col == 5 && row == TForm1::FindGridRowByID(FGrid, FForm->FReferenceFileID)) {
      painter->save();
      painter->setPen(QPen(Qt::red, 4));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option.rect.adjusted(2, 2, -2, -2));
      painter->restore();
    }
  }

 private:
  TForm1* FForm;
  TStringGrid* FGrid;
};

void SetTitles(TStringGrid* grid, const auto& titles) {
  grid->SetColCount(static_cast<int>(titles.size()));
  if (grid->RowCount() < 1) grid->SetRowCount(1);
  for (size_t c = 0; c < titles.size(); ++c) grid->SetCells(static_cast<int>(c), 0, QString::fromLatin1(titles[c]));
}

void SetTitleColour(TStringGrid* grid, int fromColumn, const QColor& colour) {
  for (int c = fromColumn; c < grid->ColCount(); ++c)
    if (QTableWidgetItem* item = grid->horizontalHeaderItem(c)) {
      if (colour.isValid())
        item->setForeground(colour);
      else
        item->setData(Qt::ForegroundRole, QVariant());
    }
}

void SetHeaderHints(TStringGrid* grid, const TForm1& form) {
  for (int c = 0; c < grid->ColCount(); ++c)
    if (QTableWidgetItem* item = grid->horizontalHeaderItem(c)) {
      QString hint = form.FileGridHint(grid, c);
      hint.remove(QLatin1Char('\r'));
      item->setToolTip(hint);
    }
}

}  // namespace

void TForm1::SetupFileGrids() {
  SetTitles(sgDates, kDatesTitles);
  sgDates->setColumnHidden(6, true);
  sgDates->setColumnHidden(7, true);
  sgDates->setColumnWidth(0, 31);
  sgDates->setColumnWidth(1, 250);
  SetTitles(sgGeotag, kGeotagTitles);
  for (TStringGrid* g : {sgMain, sgDates, sgGeotag}) {
    g->setItemDelegate(new TFileGridDelegate(this, g));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->verticalHeader()->hide();
  }
  // The auto-sized columns hold texts of one fixed form (times, locations,
  // ratios): a sample of rows gives their width as well as every row.
  sgMain->verticalHeader()->setResizeContentsPrecision(100);
  sgDates->verticalHeader()->setResizeContentsPrecision(100);
  SetHeaderHints(sgMain, *this);
  SetHeaderHints(sgDates, *this);
  dtPicker->setToolTip(QStringLiteral("Just after loading shows the reference time (red square)\nBy typing or using "
                                      "keyboard arrows in this light-yellow field\nyou can change the desired times of "
                                      "the files below\n"));
  connect(sgDates->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int index, int, int) { ClampColumnWidth(sgDates, index); });
  connect(sgDates->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { SizePresetPanel(); });
  connect(sgDates->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { AlignDatesToolbar(); });
  connect(sgDates->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { AlignDatesToolbar(); });
  for (QAction* a : {optmiGreyOutLevel0, optmiGreyOutLevel1, optmiGreyOutLevel2, optmiGreyOutLevel3})
    connect(a, &QAction::triggered, this, [this, a] { SelectGreyOut(a); });
  int level = 0;
  for (QToolButton* b : {btnGreyOutLevel0, btnGreyOutLevel1, btnGreyOutLevel2, btnGreyOutLevel3}) {
    b->setProperty("tag", level++);
    b->setCheckable(true);  // the chosen level's button stays down
    connect(b, &QToolButton::clicked, this, [this, b] { btnGreyOutLevelClick(b->property("tag").toInt()); });
  }
  connect(sgProcessList->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int index, int, int) { ClampColumnWidth(sgProcessList, index); });
  connect(optcbAutoHideEmptyColumns, &QCheckBox::toggled, this, [this] { ShowTab(CurrentPage()); });
  connect(optmiDatesSeparators, &QAction::triggered, this, [this] { RefreshCurrentTab(); });
  connect(sgMain->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (FFillingMainGrid) return;  // the fill rebuilds them once at its end
    if (FTimeSourceHeader) FTimeSourceHeader->Update();
    if (FGeotagSourceHeader) FGeotagSourceHeader->Update();
  });
}

void TForm1::FillFileGrids() {
  FillMainGrid();
  FillDatesGrid();
  FillGeotagGrid();
}

QColor TForm1::GreyOutColor() const {
  if (optmiGreyOutLevel1->isChecked()) return QColor(0x80, 0x80, 0x80);
  if (optmiGreyOutLevel2->isChecked()) return QColor(0xC0, 0xC0, 0xC0);
  if (optmiGreyOutLevel3->isChecked()) return QColor(0xDA, 0xDA, 0xDA);
  return {};  // the control's own text colour
}

void TForm1::FillMainGrid() {
  if (!FFileList) return;
  const bool separators = optmiDatesSeparators->isChecked();
  const std::vector<int32_t> selected = SelectedGridRowIDs(sgMain);
  const int column = sgMain->currentColumn();
  sgMain->setUpdatesEnabled(false);
  sgMain->RefillRows(static_cast<int>(FFileList->Count()) + 1);
  const int cols = sgMain->ColCount();
  for (size_t i = 0; i < FFileList->Count(); ++i) {
    const TMP4File& f = (*FFileList)[i];
    const int r = static_cast<int>(i) + 1;
    sgMain->SetCells(0, r, QString::number(f.FileID));
    sgMain->SetCells(1, r, BaseName(f.FileName));
    for (int c = 3; c <= 11 && c < cols; ++c)
      sgMain->SetCells(c, r, c == 4 ? QStringLiteral("N") : Text(VideoTimeToText(f.TimeTub.GetTime(c), separators, false)));
    for (int c = TGeotagTub::kFirstSource; c <= TGeotagTub::kLastSource && c < cols; ++c)
      sgMain->SetCells(c, r, Text(GeotagToISO6709(f.GeotagTub.GetGeotag(c), false)));
    if (cols > 30) sgMain->SetCells(30, r, Text(FloatToFixed(f.PixelAspect, 2)));
  }
  // Column 2 is left out of the widening: it is not auto-sized and would grow at every fill.
  // Without files the widths of the column table stand.
  FFillingMainGrid = true;
  for (int c = 3; c < cols && !FFileList->Empty(); ++c) {
    if (sgMain->isColumnHidden(c)) continue;
    sgMain->AutoSizeColumn(c, 10);
  }
  FColumnViews->AutoHideEmptyColumns();
  FFillingMainGrid = false;
  SetTitleColour(sgMain, 0, CurrentPage() >= 2 ? QColor() : GreyOutColor());
  sgMain->setUpdatesEnabled(true);
  ReselectRows(sgMain, selected, column);
  if (FTimeSourceHeader) FTimeSourceHeader->Update();
  if (FGeotagSourceHeader) FGeotagSourceHeader->Update();
}

void TForm1::FillDatesGrid() {
  if (!FFileList) return;
  const bool separators = optmiDatesSeparators->isChecked();
  const std::vector<int32_t> selected = SelectedGridRowIDs(sgDates);
  const int column = sgDates->currentColumn();
  sgDates->RefillRows(static_cast<int>(FFileList->Count()) + 1);
  const QString untouched = QStringLiteral("Untouched");
  for (size_t i = 0; i < FFileList->Count(); ++i) {
    const TMP4File& f = (*FFileList)[i];
    const int r = static_cast<int>(i) + 1;
    const TVideoTime root = RootTimeOf(f);
    sgDates->SetCells(0, r, QString::number(f.FileID));
    if (QTableWidgetItem* id = sgDates->item(r - 1, 0)) id->setForeground(QColor(0xC0, 0xC0, 0xC0));  // silver
    sgDates->SetCells(1, r, BaseName(f.FileName));
    sgDates->SetCells(2, r, f.TimeChanged ? Text(VideoTimeToText(f.NewTime, separators, true)) : untouched);
    sgDates->SetCells(3, r, f.TimeChanged ? Text(VideoTimeToUTCText(f.NewTime, separators)) : untouched);
    sgDates->SetCells(4, r, Text(DateCorrection::MutualOffsetText(root.Value, FReferenceTime.Value)));
    sgDates->SetCells(5, r, Text(VideoTimeToText(root, separators, false)));
  }
  // A margin of 20 pixels past the contents keeps all columns in view at 1280 px.
  for (int c = 3; c < 6; ++c) sgDates->AutoSizeColumn(c, 20);
  btnRowxAsReferenceTime->setEnabled(sgDates->RowCount() >= 2);
  ReselectRows(sgDates, selected, column);
  AlignDatesToolbar();
  UpdateDateRangeWarning();
  sgDates->viewport()->update();
}

void TForm1::FillGeotagGrid() {
  if (!FFileList) return;
  const std::vector<int32_t> selected = SelectedGridRowIDs(sgGeotag);
  const int column = sgGeotag->currentColumn();
  sgGeotag->RefillRows(static_cast<int>(FFileList->Count()) + 1);
  for (size_t i = 0; i < FFileList->Count(); ++i) {
    const TMP4File& f = (*FFileList)[i];
    const int r = static_cast<int>(i) + 1;
    sgGeotag->SetCells(0, r, QString::number(f.FileID));
    sgGeotag->SetCells(1, r, BaseName(f.FileName));
    sgGeotag->SetCells(2, r, Text(GeotagToISO6709(f.Geotag, false)));
    sgGeotag->SetCells(3, r, Text(GeotagToISO6709(f.GeotagTub.Chosen, false)));
    sgGeotag->SetCells(4, r, Text(f.Geotag.Source));
    sgGeotag->SetCells(5, r, f.GeotagChanged ? QStringLiteral("Y") : QStringLiteral("N"));
  }
  for (int c = 2; c < sgGeotag->ColCount(); ++c) sgGeotag->AutoSizeColumn(c);
  ReselectRows(sgGeotag, selected, column);
}

QColor TForm1::DifferenceCellColor(int row) const {
  if (row < 1 || row >= sgDates->RowCount()) return {};
  // A cell that holds no difference ("N/F") is not shaded and does not scale the others.
  auto days = [this](int r, double& v) {
    try {
      v = TextToDeltaT(sgDates->CellText(4, r));
      return true;
    } catch (const EConvertError&) {
      return false;
    }
  };
  double v = 0.0;
  if (!days(row, v)) return {};
  double smallest = 0.0, largest = 0.0;
  for (int r = 1; r < sgDates->RowCount(); ++r) {
    double other = 0.0;
    if (!days(r, other)) continue;
    smallest = std::min(smallest, other);
    largest = std::max(largest, other);
  }
  const TColor green = LightenColor(ToTColor(0x00, 0x80, 0x00), 50);
  const TColor red = LightenColor(ToTColor(0xFF, 0x00, 0x00), 50);
  const int32_t percent = DateCorrection::ShadePercent(v, smallest, largest);
  return FromTColor(LightenColor(v >= 0.0 ? green : red, percent));
}

void TForm1::AlignDatesToolbar() {
  if (!sgDates || !pnlDesiredTime) return;
  QWidget* bar = pnlDesiredTime->parentWidget();
  if (!bar) return;
  const int left = bar->mapFromGlobal(sgDates->mapToGlobal(QPoint(0, 0))).x() + sgDates->frameWidth();
  const int x2 = left + sgDates->columnViewportPosition(2);
  pnlDesiredTime->adjustSize();
  const int w = std::max(pnlDesiredTime->sizeHint().width(), 12);
  {
    const QSignalBlocker block(sgDates->horizontalHeader());
    sgDates->setColumnWidth(2, std::clamp(w + 4, 12, 300));
  }
  pnlDesiredTime->setGeometry(x2, 0, w, pnlDesiredTime->sizeHint().height());
  pnl_lblDeltaT->setGeometry(x2, pnlDesiredTime->height(), w, pnl_lblDeltaT->sizeHint().height());
  const int x5 = left + sgDates->columnViewportPosition(5);
  btnRowxAsReferenceTime->move(x5, 0);
  btnRowxAsReferenceTime->setFixedHeight(pnlDesiredTime->height());
  btnZeroDeltaT->setFixedHeight(pnlDesiredTime->height());
  pnlWarningDateMax->setFixedHeight(pnlDesiredTime->height());
  pnlWarningDateMax->move(x5 + btnRowxAsReferenceTime->sizeHint().width() + 4, 0);
}

void TForm1::ClampColumnWidth(TStringGrid* grid, int index) {
  if (grid != sgDates && grid != sgProcessList) return;
  int lo = 12, hi = 250;
  if (grid == sgDates) {
    if (index == 0) lo = hi = 31;
    if (index == 1) lo = 250, hi = 1000;
    if (index == 2) hi = 300;
  }
  const int w = grid->columnWidth(index);
  if (w < lo || w > hi) {
    const QSignalBlocker block(grid->horizontalHeader());
    grid->setColumnWidth(index, std::clamp(w, lo, hi));
  }
  AlignDatesToolbar();
}

void TForm1::SelectGreyOut(QAction* item) {
  optmiGreyOutNonFocus->setChecked(item != optmiGreyOutLevel0);
  btnGreyOutLevel0->setChecked(item == optmiGreyOutLevel0);
  btnGreyOutLevel1->setChecked(item == optmiGreyOutLevel1);
  btnGreyOutLevel2->setChecked(item == optmiGreyOutLevel2);
  btnGreyOutLevel3->setChecked(item == optmiGreyOutLevel3);
  const QColor grey = GreyOutColor();
  SetTitleColour(sgDates, 3, grey);
  SetTitleColour(sgGeotag, 3, grey);
  SetTitleColour(sgMain, 0, CurrentPage() >= 2 ? QColor() : grey);
  for (TStringGrid* g : {sgMain, sgDates, sgGeotag}) g->viewport()->update();
}

void TForm1::btnGreyOutLevelClick(int level) {
  QAction* items[] = {optmiGreyOutLevel0, optmiGreyOutLevel1, optmiGreyOutLevel2, optmiGreyOutLevel3};
  if (level >= 0 && level < 4) items[level]->trigger();
}

QString TForm1::FileGridHint(const TStringGrid* grid, int column) const {
  static const char* const kMain[] = {
      "Arbitrary index",
      "Files loaded. You can easily remove a file by pressing\n\rdelete. It will NOT be deleted from disk.",
      "",
      "Internal metadata, without time-zone offset\n\rUsually always present.\n\rSource-video: mvhd-atom (holds no TZ "
      "information)\n\rSource-photo: EXIF DateTimeOriginal\n\r(will show 1904-01-01 if value was never set)",
      nullptr,
      "Internal metadata, with TZ-offset\n\rPreferred, but often not present. But always present in video from Apple "
      "device. \n\rSource-video: com.apple.quicktime.creationdate\n\rSource-photo: composed of EXIF DateTimeOriginal "
      "and EXIF GPS time.\n\rAfter processing in Veltrano these fields are filled.\n\rWhen this data is present, "
      "Google Photos can interpret correctly.",
      "External metadata, file attribute\n\rSource: file system modification date\n\rCan be useful in some cases",
      "External metadata, file attribute\n\rSource: file system creation date\n\rMostly not useful, for copies this "
      "is usually the copy date.",
      "External metadata\n\rSource: from filename when formatted as YYYYMMDD_HHMMSS.*\n\rCan be very useful, "
      "sometimes the only valid data \n\re.g. after video editing or digitizing analog footage...",
      "Internal metadata\n\rSource: DateTimeOriginal from Nikon NCTG atom\n\rOnly present in files from Nikon "
      "equipment \n\rUse: Maybe in rare ocassions",
      "Internal metadata\n\rSource: GPSTime from Nikon NCTG atom\n\rOnly present in files from Nikon equipment "
      "\n\rUse: Maybe in rare ocassions",
      "Internal metadata\n\rSource-photo: GPSTime from EXIF for GPS camera\n\rSource-video: not; only present in "
      "photos\n\rUse: Maybe in rare ocassions, also for overview\n\rWILL BE FILLED BY VELTRANO: It is used for "
      "time-zone offset that\n\rcan be read by Google Photos in combination with EXIF create"};
  static const char* const kDates[] = {
      nullptr, nullptr,
      "This is a preview of what the new time will be.\n\rIt will only be written after pressing Go in the "
      "Pre-process tab.",
      "New UTC time preview (=local-offset)", "Time difference between files",
      "These are the original times. It depends on the\n\rcolumn selected in the Original panel which times are "
      "used.\n\r\n\rWhen you see no offset here, but you can see it in the\n\rOriginal grid, you have to select the "
      "QTCreat column. \n\r"};
  if (grid == sgDates && column >= 2 && column < static_cast<int>(std::size(kDates)))
    return QString::fromLatin1(kDates[column]);
  if ((grid == sgMain || grid == sgDates) && column >= 0 && column < static_cast<int>(std::size(kMain)) &&
      kMain[column] && (grid == sgMain || column < 2))
    return QString::fromLatin1(kMain[column]);
  return {};
}
