// The file grids the window fills itself: sgMain (every time and location
// source of each file); the dates grid is the dates page's
// (dates/DatesPage.h), the location grid the locations page's
// (locations/LocationsPage.h). Their fills, hidden columns, grey-out, the
// drawing they share, header hints and widths.
#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "model/Colors.h"
#include "model/MediaFile.h"
#include "platform/PathNames.h"
#include "platform/RuntimeText.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/widgets/ModelTexts.h"
#include "ui/dates/DatesPage.h"
#include "ui/locations/LocationsPage.h"
#include "ui/MainWindow.h"
#include "ui/shell/MainMenu.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/shell/ColumnViews.h"

namespace {

// Fills sgMain with a row for each loaded file and gives the file grids their colours, header
// hints and widths. SetupFileGrids installs the delegate and the connections and needs the pages
// and the menu to exist. FillMainGrid then writes the texts, sizes the columns and puts the
// selection back by file id. The grey-out colour has its home in FMainMenu: cells take it when
// they are painted, titles when SetTitleColour is called, so a change needs both a repaint and new
// title colours.
void SetTitles(TStringGrid* grid, const auto& titles) {
  grid->SetColCount(static_cast<int>(titles.size()));
  if (grid->RowCount() < 1) grid->SetRowCount(1);
  for (size_t c = 0; c < titles.size(); ++c) grid->SetCells(static_cast<int>(c), 0, QString::fromLatin1(titles[c]));
}

void SetTitleColour(TStringGrid* grid, int fromColumn, const QColor& colour) {
  // An invalid colour stores an empty value, which takes an earlier colour away and lets the title
  // fall back to the default.
  for (int c = fromColumn; c < grid->ColCount(); ++c)
    grid->SetCellData(c, 0, Qt::ForegroundRole, colour.isValid() ? QVariant(QBrush(colour)) : QVariant());
}

void SetHeaderHints(TStringGrid* grid, const std::function<QString(int)>& hintOf) {
  for (int c = 0; c < grid->ColCount(); ++c) {
    QString hint = hintOf(c);
    // The hint texts break their lines with \n\r; without the \r a plain line break is left.
    hint.remove(QLatin1Char('\r'));
    grid->SetCellData(c, 0, Qt::ToolTipRole, hint);
  }
}

}  // namespace

// Paints over a cell after the grid's own drawing, as the window's rules say.
class TForm1::TFileGridDelegate : public QStyledItemDelegate {
 public:
  // The grid is the delegate's parent and deletes it, since a view does not own its delegate.
  TFileGridDelegate(TForm1* form, TStringGrid* grid) : QStyledItemDelegate(grid), FForm(form), FGrid(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int col = index.column();
    const QColor grey = FForm->FMainMenu->GreyOutColor();
    const bool greyOut = grey.isValid();
    const bool selected = option.state & QStyle::State_Selected;
    QStyleOptionViewItem o(option);
    // Works on the copy of the option, so the change holds for this one cell. A selected cell
    // keeps its highlight and gets white text; another gets a white ground, and the text colour
    // only if that is valid.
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
    } else if (FGrid == FForm->LocationsPage()->FileGrid()) {
      // Called without a test for grey-out: with an invalid colour these cells still get the white
      // ground but keep their normal text colour. Columns 0 to 2 are left as they are.
      if (col >= 3) recolour(grey);
    }
    // The base class draws last, with the changed palette, on top of the white laid down above.
    QStyledItemDelegate::paint(painter, o, index);
  }

 private:
  TForm1* FForm;
  TStringGrid* FGrid;
};

void TForm1::SetupFileGrids() {
  for (TStringGrid* g : {sgMain, FLocationsPage->FileGrid()}) {
    g->setItemDelegate(new TFileGridDelegate(this, g));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->verticalHeader()->hide();
  }
  // The auto-sized columns hold texts of one fixed form (times, locations,
  // ratios): a sample of rows gives their width as well as every row.
  sgMain->verticalHeader()->setResizeContentsPrecision(100);
  // Hints go to the columns present now, so sgMain must have its columns before this runs.
  SetHeaderHints(sgMain, [this](int column) { return FileGridHint(sgMain, column); });
  connect(FMainMenu, &TMainMenu::GreyOutChosen, this, &TForm1::SelectGreyOut);
  connect(FProcessingPage->ProcessGrid()->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int index, int, int) { ClampColumnWidth(FProcessingPage->ProcessGrid(), index); });
  connect(FMainMenu, &TMainMenu::DateSeparatorsToggled, this, [this] { RefreshCurrentTab(); });
  connect(sgMain->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (FFillingMainGrid) return;  // the fill rebuilds them once at its end
    if (FTimeSourceHeader) FTimeSourceHeader->Update();
    FLocationsPage->UpdateSourceBoxes();
  });
}

void TForm1::FillFileGrids() {
  FillMainGrid();
  FDatesPage->FillDatesGrid();
  FLocationsPage->FillLocationGrid();
}

// Rebuilds the rows from the file list. Selection and cursor column are noted first, by id and
// number, because the refill replaces the rows they belong to.
void TForm1::FillMainGrid() {
  if (!FFileList) return;
  const bool separators = FMainMenu->DateSeparators();
  const std::vector<int32_t> selected = sgMain->SelectedRowIDs();
  const int column = sgMain->currentColumn();
  sgMain->setUpdatesEnabled(false);
  sgMain->RefillRows(static_cast<int>(FFileList->Count()) + 1);
  const int cols = sgMain->ColCount();
  // The boxes of a file mostly carry one time in several of its sources
  // (mvhd, tkhd, mdhd): a time shown as the source before it is not made
  // again. The text depends on the value and the zone offset only.
  const auto showsAs = [](const TVideoTime& a, const TVideoTime& b) {
    // The zone offset counts only when there is one: two times without an offset are the same text
    // whatever their ZoneOffset fields hold.
    return a.Value == b.Value && a.HasOffset == b.HasOffset && (!a.HasOffset || a.ZoneOffset == b.ZoneOffset);
  };
  const QString notChanged = QStringLiteral("N");
  TRepeatedText locationText;
  // NaN equals nothing, so the first file makes its text in any case.
  double aspectBefore = std::nan("");  // the pixel aspect is mostly one value for all
  QString aspectText;
  for (size_t i = 0; i < FFileList->Count(); ++i) {
    const TMP4File& f = (*FFileList)[i];
    const int r = static_cast<int>(i) + 1;
    sgMain->SetCells(0, r, QString::number(f.FileID));
    sgMain->SetCells(1, r, Text(BaseName(f.FileName)));
    // Starts anew for each file, so a time is compared only with sources of the same row.
    const TVideoTime* before = nullptr;
    QString beforeText;
    for (int c = 3; c <= 11 && c < cols; ++c) {
      // Column 4 has a fixed text and no source here. Skipping it leaves beforeText alone, so
      // equal times in columns 3 and 5 still share one text.
      if (c == 4) {
        sgMain->SetCells(c, r, notChanged);
        continue;
      }
      // The column number is also the source number, so moving one of these columns means changing
      // the sources' numbering too.
      const TVideoTime& time = *f.TimeTub.Source(c);
      if (!before || !showsAs(time, *before)) {
        beforeText = Text(VideoTimeToText(time, separators, false));
        before = &time;
      }
      sgMain->SetCells(c, r, beforeText);
    }
    for (int c = TGeotagTub::kFirstSource; c <= TGeotagTub::kLastSource && c < cols; ++c)
      sgMain->SetCells(c, r, locationText(GeotagToISO6709(*f.GeotagTub.Source(c), false)));
    if (cols > 30) {
      if (!(f.PixelAspect == aspectBefore)) {
        aspectText = Text(FloatToFixed(f.PixelAspect, 2));
        aspectBefore = f.PixelAspect;
      }
      sgMain->SetCells(30, r, aspectText);
    }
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
  // Titles follow the same rule as the cells in the delegate: grey on pages 0 and 1 only.
  SetTitleColour(sgMain, 0, CurrentPage() >= 2 ? QColor() : FMainMenu->GreyOutColor());
  sgMain->setUpdatesEnabled(true);
  sgMain->ReselectRows(selected, CurrentFileID(), column);
  if (FTimeSourceHeader) FTimeSourceHeader->Update();
  FLocationsPage->UpdateSourceBoxes();
}

void TForm1::ClampColumnWidth(TStringGrid* grid, int index) {
  if (grid != FProcessingPage->ProcessGrid()) return;
  const int lo = 12, hi = 250;
  const int w = grid->columnWidth(index);
  if (w < lo || w > hi) {
    // Setting the width sends sectionResized again, which would lead straight back into this
    // function. A width of 300 becomes 250, one of 5 becomes 12.
    const QSignalBlocker block(grid->horizontalHeader());
    grid->setColumnWidth(index, std::clamp(w, lo, hi));
  }
}

void TForm1::SelectGreyOut(int level) {
  FDatesPage->ShowGreyOutLevel(level);
  // The colour is read from the menu, not worked out from level, so the menu must hold the new
  // choice before it sends GreyOutChosen.
  const QColor grey = FMainMenu->GreyOutColor();
  SetTitleColour(FDatesPage->DatesGrid(), 3, grey);
  SetTitleColour(FLocationsPage->FileGrid(), 3, grey);
  SetTitleColour(sgMain, 0, CurrentPage() >= 2 ? QColor() : grey);
  // The cells' data has not changed, so nothing else would make the delegate paint them in the new
  // colour.
  for (TStringGrid* g : {sgMain, FDatesPage->DatesGrid(), FLocationsPage->FileGrid()}) g->viewport()->update();
}

QString TForm1::FileGridHint(const TStringGrid* grid, int column) const {
  // Indexed by the column of sgMain, 0 to 11: a column put in between needs an entry at the same
  // place. The texts must stay within Latin-1, as they are converted from it.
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
  // Other grids, columns past the table and the null entry of column 4 give an empty text, and
  // SetHeaderHints then stores an empty tooltip.
  if (grid == sgMain && column >= 0 && column < static_cast<int>(std::size(kMain)) && kMain[column])
    return QString::fromLatin1(kMain[column]);
  return {};
}
