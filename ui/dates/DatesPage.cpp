// The dates page: its building, the fill and drawing of the dates grid and
// the placing of the date toolbar under the grid's columns.
#include "ui/dates/DatesPage.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>

#include "model/Colors.h"
#include "model/MediaFile.h"
#include "platform/PathNames.h"
#include "platform/RuntimeText.h"
#include "ui/dates/DateCorrectionLogic.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/ModelTexts.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

// A TColor holds red in its lowest byte, then green, then blue, so 0x0000FF is pure red. Both
// helpers keep that order; swapping it would exchange red and blue in the shading.
QColor FromTColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
TColor ToTColor(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }

// The position in this list is the column number that the filling, drawing and alignment code uses
// as a literal, so a title moved here means changing those numbers too.
constexpr std::array<const char*, 8> kDatesTitles = {
    "#", "File Name", "New Time", "New Time (UTC)", "Mut. Offset", "Source time", "Changed", "Has valid TZ data"};

}  // namespace

// Paints the dates grid's cells after the grid's own drawing: the shading of
// the difference column, the grey-out of the UTC and source columns and the
// red frame round the reference's source time.
class TDatesGridDelegate : public QStyledItemDelegate {
 public:
  // The grid becomes the delegate's parent and deletes it, so sgDates must exist before the
  // delegate is made.
  explicit TDatesGridDelegate(TDatesPage* page) : QStyledItemDelegate(page->sgDates), FPage(page) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int col = index.column();
    // The model's rows count files from 0, while the grid's own row 0 is the title row, hence the
    // added 1 for calls that take grid rows.
    const int row = index.row() + 1;
    const bool selected = option.state & QStyle::State_Selected;
    QStyleOptionViewItem o(option);
    if (col == 4) {
      const QColor back = FPage->DifferenceCellColor(row);
      // An invalid colour means the cell holds no difference, and it is then drawn like an
      // ordinary cell.
      if (back.isValid()) {
        painter->fillRect(option.rect, back);
        o.backgroundBrush = back;
        if (FPage->FHost->ViewOptions().GreyOutNonFocus) o.palette.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
        // Without the selected state the highlight does not cover the shade, so a selected row
        // still shows how far its file is from the reference.
        if (selected) o.state &= ~QStyle::State_Selected;
      }
    } else if (col == 3 || col == 5) {
      if (selected) {
        o.palette.setColor(QPalette::HighlightedText, Qt::white);
      } else {
        // The background is filled before the base class draws, since a fill after it would wipe
        // out the text.
        painter->fillRect(option.rect, Qt::white);
        const QColor grey = FPage->FHost->ViewOptions().GreyOutColor;
        if (grey.isValid()) o.palette.setColor(QPalette::Text, grey);
      }
    }
    QStyledItemDelegate::paint(painter, o, index);
    // The frame comes after the base drawing so that it lies on top of the text. The row is looked
    // up by file id, so the frame follows the reference file wherever its row stands.
    if (col == 5 && row == FPage->sgDates->FindRowByID(FPage->FReferenceFileID)) {
      // The painter is shared with the cells drawn next, so its pen and brush are put back
      // afterwards.
      painter->save();
      painter->setPen(QPen(Qt::red, 4));
      painter->setBrush(Qt::NoBrush);
      // A pen 4 wide reaches 2 pixels to each side of its line, so an inset of 2 keeps the whole
      // frame inside the cell.
      painter->drawRect(option.rect.adjusted(2, 2, -2, -2));
      painter->restore();
    }
  }

 private:
  TDatesPage* FPage;
};

// FHost is set before the body runs, because SetUpDatesGrid asks it for hints, and the controls
// must be built before the grid is set up. No handlers are connected here apart from the grey-out
// buttons; ConnectHandlers does the rest in a separate call.
TDatesPage::TDatesPage(std::unique_ptr<THost> host, QWidget* previewButton, QWidget* mainGridHolder,
                       QWidget* parent)
    : QWidget(parent), FHost(std::move(host)), FRootTimeSource(kTimeHeader) {
  setObjectName(QStringLiteral("pnlRightT0"));
  BuildControls(previewButton, mainGridHolder);
  SetUpDatesGrid();
}

void TDatesPage::ConnectHandlers() {
  // Slots run in the order they were connected, so the width is already clamped when
  // SizePresetPanel runs for the same resize.
  connect(sgDates->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int index, int, int) { ClampDatesColumnWidth(index); });
  connect(sgDates->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { SizePresetPanel(); });
  // A change of the header's geometry or a sideways scroll moves the columns without resizing one,
  // and the toolbar's controls have to move with them.
  connect(sgDates->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { AlignDatesToolbar(); });
  connect(sgDates->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { AlignDatesToolbar(); });
  connect(optcbAutoHideEmptyColumns, &QCheckBox::toggled, this, [this] { FHost->RefreshCurrentTab(); });
  ConnectDateCorrection();
  ConnectShiftPresets();
}

// Creates the controls and lays them out from top to bottom. The two widgets passed in are given
// new parents here and belong to the page's widget tree from then on.
void TDatesPage::BuildControls(QWidget* previewButton, QWidget* mainGridHolder) {
  auto* v = VBox(this, 0, 2);

  // Tool row over the main grid.
  NEW_CONTROL(FGridToolRow, "pnlFilesT1", TPanel, this);
  FGridToolRow->setFixedHeight(35);
  auto* bar = HBox(FGridToolRow, 2, 6);
  previewButton->setParent(FGridToolRow);
  NEW_CONTROL(optcbAutoHideEmptyColumns, "optcbAutoHideEmptyColumns", QCheckBox, QStringLiteral("Autohide empty"),
              FGridToolRow);
  struct TGreyOut {
    const char* Name;
    const char* Caption;
    const char* Hint;
  };
  // The position in this table is the grey-out level: it becomes the button's tag, the argument of
  // SelectGreyOutLevel and the index that ShowGreyOutLevel compares.
  const TGreyOut levels[] = {
      {"btnGreyOutLevel0", "Black", "Black, no grey-out"},
      {"btnGreyOutLevel1", "Grey", "Grey-out non-focus text: grey"},
      {"btnGreyOutLevel2", "Light grey", "Grey-out non-focus text: light grey"},
      {"btnGreyOutLevel3", "Ultra light", "Grey-out non-focus text: ultra light gray"}};
  bar->addWidget(previewButton);
  bar->addWidget(optcbAutoHideEmptyColumns);
  for (int level = 0; level < 4; ++level) {
    // A reference to the array slot, so that the new button is stored in FGreyOutButtons and not
    // in a local copy of the pointer.
    QToolButton*& b = FGreyOutButtons[level];
    NEW_CONTROL(b, levels[level].Name, QToolButton, FGridToolRow);
    SpeedButton(b, QString::fromLatin1(levels[level].Caption), QString::fromLatin1(levels[level].Hint));
    b->setProperty("tag", level);
    b->setCheckable(true);  // the chosen level's button stays down
    // The level is captured by value because the loop variable is gone by the time a button is
    // clicked.
    connect(b, &QToolButton::clicked, this, [this, level] { FHost->SelectGreyOutLevel(level); });
    bar->addWidget(b);
  }
  bar->addStretch(1);
  v->addWidget(FGridToolRow);

  // The main grid's holder, with the time-source check boxes over it.
  mainGridHolder->setParent(this);
  // The stretch factors 3, 2 and 1 share out the spare height between the main grid, the dates
  // grid and the preset list, the last one up to its maximum height of 140.
  v->addWidget(mainGridHolder, 3);

  NEW_CONTROL(sgDates, "sgDates", TStringGrid, this);
  v->addWidget(sgDates, 2);

  // The date toolbar under sgDates: the picker stands over "New Time" and the
  // reference button over "Source time" (AlignDatesToolbar places them).
  FDatesToolbar = Named(new QWidget(this), "pnlDatesToolbar");
  // The toolbar has no layout of its own: its children are placed by hand, so its height must be
  // fixed here.
  FDatesToolbar->setFixedHeight(64);
  auto* leftBox = Named(new QWidget(FDatesToolbar), "pnlDatesToolbarLeft");
  auto* lb = new QGridLayout(leftBox);
  lb->setContentsMargins(2, 0, 2, 0);
  lb->setSpacing(2);
  NEW_CONTROL(lblRootTimeSource, "lblRootTimeSource", QLabel, QStringLiteral("MVHD"), leftBox);
  NEW_CONTROL(lblRefTime, "lblRefTime", QLabel, QStringLiteral("-none-"), leftBox);
  // This label stays hidden and is in no layout, but SetReferenceFile still writes the reference
  // time into it.
  lblRefTime->hide();
  NEW_CONTROL(btnZeroDeltaT, "btnZeroDeltaT", QToolButton, leftBox);
  SpeedButton(btnZeroDeltaT, QStringLiteral("Zero"), QStringLiteral("Reset the DeltaT to zero."));
  NEW_CONTROL(pnlAutoZeroOnNewReference, "pnlAutZeroRootTime", TPanel, leftBox);
  auto* az = HBox(pnlAutoZeroOnNewReference, 2, 2);
  NEW_CONTROL(cbAutoZeroOnNewReference, "cbAutZeroRootTime", QCheckBox,
              QStringLiteral("Autozero deltaT on new reference"), pnlAutoZeroOnNewReference);
  // Zeroing is on from the start, and the box is set before ConnectDateCorrection connects it.
  cbAutoZeroOnNewReference->setChecked(true);
  az->addWidget(cbAutoZeroOnNewReference);
  lb->addWidget(lblRootTimeSource, 0, 0);
  lb->addWidget(btnZeroDeltaT, 0, 1);
  lb->addWidget(pnlAutoZeroOnNewReference, 1, 0, 1, 2);
  // Columns 0 and 1 are together at least 31 + 250 = 281 pixels wide, so with the grid not
  // scrolled a box of 280 ends before the picker over column 2 begins.
  leftBox->setGeometry(0, 0, 280, 64);

  NEW_CONTROL(pnlDesiredTime, "pnlDesiredTime", TPanel, FDatesToolbar);
  pnlDesiredTime->setFrameShape(QFrame::StyledPanel);
  auto* dt = HBox(pnlDesiredTime, 2, 4);
  NEW_CONTROL(dtPicker, "dtPicker", QDateTimeEdit, pnlDesiredTime);
  dtPicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  dtPicker->setStyleSheet(QStringLiteral("QDateTimeEdit { background: #FFFFE0; }"));
  dtPicker->setToolTip(QStringLiteral("Desired local time. Use arrows to set new time here."));
  NEW_CONTROL(edtZoneOffset, "edtSpinTimeZone", QLineEdit, pnlDesiredTime);
  edtZoneOffset->setFixedWidth(60);
  dt->addWidget(dtPicker);
  dt->addWidget(edtZoneOffset);
  NEW_CONTROL(FDeltaTPanel, "pnl_lblDeltaT", TPanel, FDatesToolbar);
  auto* dl = HBox(FDeltaTPanel, 2, 6);
  NEW_CONTROL(lblShift, "lblDeltaT", QLabel, QStringLiteral("+0d +00:00:00"), FDeltaTPanel);
  NEW_CONTROL(lblOffsetChange, "lblDeltaTOffset", QLabel, QStringLiteral("+00:00"), FDeltaTPanel);
  dl->addWidget(lblShift);
  dl->addWidget(lblOffsetChange);
  dl->addStretch(1);
  NEW_CONTROL(btnRowAsReference, "btnRowxAsReferenceTime", QToolButton, FDatesToolbar);
  SpeedButton(btnRowAsReference, QStringLiteral("Row as reference"),
              QStringLiteral("Use selected row for root time. Ctrl-click on row is same action."));
  NEW_CONTROL(pnlDateRangeWarning, "pnlWarningDateMax", TPanel, FDatesToolbar);
  pnlDateRangeWarning->setFixedWidth(20);
  v->addWidget(FDatesToolbar);

  // Shift presets: the box with its buttons; the list drops down in Panel10.
  NEW_CONTROL(pnlPresetBox, "pnlDeltaTPresets", TPanel, this);
  auto* pr = HBox(pnlPresetBox, 2, 4);
  NEW_CONTROL(btnShowPresetList, "btnShowDeltaTPresetList", QToolButton, pnlPresetBox);
  SpeedButton(btnShowPresetList, QStringLiteral("Presets"), QStringLiteral("Show the DeltaT presets"));
  btnShowPresetList->setCheckable(true);
  NEW_CONTROL(btnAddPreset, "btnAddToPresetList", QToolButton, pnlPresetBox);
  SpeedButton(btnAddPreset, QStringLiteral("Add to presets"), QStringLiteral("Add the current DeltaT as a preset"));
  NEW_CONTROL(btnUsePreset, "btnUseSelectedPreset", QToolButton, pnlPresetBox);
  SpeedButton(btnUsePreset, QStringLiteral("Use"), QStringLiteral("Use the selected preset"));
  pr->addWidget(btnShowPresetList);
  pr->addWidget(btnAddPreset);
  pr->addWidget(btnUsePreset);
  pr->addStretch(1);
  v->addWidget(pnlPresetBox);

  NEW_CONTROL(FPresetListHolder, "Panel10", TPanel, this);
  // The layout is installed here and fetched again through layout() once the preset grid exists.
  VBox(FPresetListHolder, 0, 0);
  FPresetListHolder->setMaximumHeight(140);
  v->addWidget(FPresetListHolder, 1);
  NEW_CONTROL(sgPresetList, "sgDeltaTPresetList", TStringGrid, FPresetListHolder);
  FPresetListHolder->layout()->addWidget(sgPresetList);
  NEW_CONTROL(FPresetListMenu, "sgDeltaTPresetListPopupMenu", QMenu, this);
  FDeletePresetAction = Named(
      FPresetListMenu->addAction(QStringLiteral("Delete selected rows")), "misgPresetListDeleteSelectedRows");
  NEW_CONTROL(FPresetListPlacementTimer, "tmrDelayedPresetListPosition", QTimer, this);
  // Only the interval is set; the timer is not started here.
  FPresetListPlacementTimer->setInterval(100);
}

void TDatesPage::SetUpDatesGrid() {
  sgDates->SetColCount(static_cast<int>(kDatesTitles.size()));
  // Row 0 carries the titles, so the grid needs it even before a file is loaded.
  if (sgDates->RowCount() < 1) sgDates->SetRowCount(1);
  for (size_t c = 0; c < kDatesTitles.size(); ++c)
    sgDates->SetCells(static_cast<int>(c), 0, QString::fromLatin1(kDatesTitles[c]));
  // The last two columns have titles but stay hidden, and FillDatesGrid writes nothing into them.
  sgDates->setColumnHidden(6, true);
  sgDates->setColumnHidden(7, true);
  sgDates->setColumnWidth(0, 31);
  sgDates->setColumnWidth(1, 250);
  sgDates->setItemDelegate(new TDatesGridDelegate(this));
  sgDates->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgDates->setSelectionMode(QAbstractItemView::ExtendedSelection);
  sgDates->verticalHeader()->hide();
  // The auto-sized columns hold texts of one fixed form (times): a sample of
  // rows gives their width as well as every row.
  sgDates->verticalHeader()->setResizeContentsPrecision(100);
  static const char* const kHints[] = {
      nullptr, nullptr,
      "This is a preview of what the new time will be.\n\rIt will only be written after pressing Go in the "
      "Pre-process tab.",
      "New UTC time preview (=local-offset)", "Time difference between files",
      "These are the original times. It depends on the\n\rcolumn selected in the Original panel which times are "
      "used.\n\r\n\rWhen you see no offset here, but you can see it in the\n\rOriginal grid, you have to select the "
      "QTCreat column. \n\r"};
  for (int c = 0; c < sgDates->ColCount(); ++c) {
    // Columns 0 and 1 borrow the main grid's hints, columns 2 to 5 take theirs from the table, and
    // columns 6 and 7 lie past its six entries and get an empty one. The two null entries only
    // keep the index equal to the column number.
    QString hint = c < 2 ? FHost->MainGridHint(c)
                         : c < static_cast<int>(std::size(kHints)) ? QString::fromLatin1(kHints[c]) : QString();
    hint.remove(QLatin1Char('\r'));
    sgDates->SetCellData(c, 0, Qt::ToolTipRole, hint);
  }
  // Replaces the shorter tool tip that BuildControls gave the picker.
  dtPicker->setToolTip(QStringLiteral("Just after loading shows the reference time (red square)\nBy typing or using "
                                      "keyboard arrows in this light-yellow field\nyou can change the desired times of "
                                      "the files below\n"));
}

// Shows what the files and FReferenceTime hold at this moment and computes no new times itself, so
// ApplyDeltaTToAllFiles has to run before a refresh that should show a changed shift.
void TDatesPage::FillDatesGrid() {
  const TMP4List* files = FHost->LoadedFiles();
  if (!files) return;
  const bool separators = FHost->ViewOptions().DateSeparators;
  // The selection and the cursor's column are read before the rows are refilled, because
  // ReselectRows needs them at the end. File ids are kept rather than row numbers, so the
  // selection holds when files were added or removed.
  const std::vector<int32_t> selected = sgDates->SelectedRowIDs();
  const int column = sgDates->currentColumn();
  sgDates->RefillRows(static_cast<int>(files->Count()) + 1);
  const QString untouched = QStringLiteral("Untouched");
  const QBrush silver(QColor(0xC0, 0xC0, 0xC0));  // the file ids
  TRepeatedText offsetText;  // a column of "N/F" when there is no reference
  // The stored range belongs to the old texts of column 4. Dropping it makes the next painted cell
  // read the new ones; other code that writes this column must do the same.
  FDifferenceRange.reset();
  for (size_t i = 0; i < files->Count(); ++i) {
    const TMP4File& f = (*files)[i];
    const int r = static_cast<int>(i) + 1;
    const TVideoTime root = RootTimeOf(f);
    sgDates->SetCells(0, r, QString::number(f.FileID));
    sgDates->SetCellData(0, r, Qt::ForegroundRole, silver);
    sgDates->SetCells(1, r, Text(BaseName(f.FileName)));
    // TimeChanged decides and not the value of NewTime, which is empty for a file that the shift
    // does not touch.
    sgDates->SetCells(2, r, f.TimeChanged ? Text(VideoTimeToText(f.NewTime, separators, true)) : untouched);
    sgDates->SetCells(3, r, f.TimeChanged ? Text(VideoTimeToUTCText(f.NewTime, separators)) : untouched);
    sgDates->SetCells(4, r, offsetText(DateCorrection::MutualOffsetText(root.Value, FReferenceTime.Value)));
    sgDates->SetCells(5, r, Text(VideoTimeToText(root, separators, false)));
  }
  // A margin of 20 pixels past the contents keeps all columns in view at 1280 px.
  for (int c = 3; c < 6; ++c) sgDates->AutoSizeColumn(c, 20);
  // Two rows are the title row and one file, the least that can serve as a reference.
  btnRowAsReference->setEnabled(sgDates->RowCount() >= 2);
  sgDates->ReselectRows(selected, FHost->CurrentFileID(), column);
  // The new texts may have changed the column widths, so the toolbar is aligned only after the
  // columns are sized.
  AlignDatesToolbar();
  UpdateDateRangeWarning();
  // The shading depends on the whole column and the red frame on the reference, so cells whose own
  // text stayed the same may still need drawing.
  sgDates->viewport()->update();
}

// Returns an invalid colour for the title row, for a row outside the grid and for a cell without a
// difference. The delegate then leaves out the shading.
QColor TDatesPage::DifferenceCellColor(int row) const {
  if (row < 1 || row >= sgDates->RowCount()) return {};
  // A cell that holds no difference ("N/F") is not shaded and does not scale the others.
  auto days = [this](int r, double& v) {
    // The difference is read back from the cell's text, and a text such as "N/F" shows itself by
    // the conversion error.
    try {
      v = TextToDeltaT(sgDates->CellText(4, r));
      return true;
    } catch (const EConvertError&) {
      return false;
    }
  };
  double v = 0.0;
  if (!days(row, v)) return {};
  // The column's range is read once per fill, not once per cell painted.
  if (!FDifferenceRange) {
    // Both ends start at 0, so smallest is never above 0 and largest never below it, as
    // ShadePercent expects, even when all differences have the same sign.
    double smallest = 0.0, largest = 0.0;
    for (int r = 1; r < sgDates->RowCount(); ++r) {
      double other = 0.0;
      if (!days(r, other)) continue;
      smallest = std::min(smallest, other);
      largest = std::max(largest, other);
    }
    FDifferenceRange = {smallest, largest};
  }
  const auto [smallest, largest] = *FDifferenceRange;
  const TColor green = LightenColor(ToTColor(0x00, 0x80, 0x00), 50);
  const TColor red = LightenColor(ToTColor(0xFF, 0x00, 0x00), 50);
  const int32_t percent = DateCorrection::ShadePercent(v, smallest, largest);
  // With a range of -2 to 4 days, a difference of 1 day gives (4 - 1) * 100 / 4 = 75 and a green
  // lightened by 75 percent. The ends, -2 and 4, give 0 and so the strongest red and green, while
  // a difference of 0 gives 100.
  return FromTColor(LightenColor(v >= 0.0 ? green : red, percent));
}

void TDatesPage::AlignDatesToolbar() {
  // The grid and the toolbar are siblings, so the grid's left edge is carried over through screen
  // coordinates. The frame width is added because column positions count from the viewport inside
  // the frame.
  const int left = FDatesToolbar->mapFromGlobal(sgDates->mapToGlobal(QPoint(0, 0))).x() + sgDates->frameWidth();
  const int x2 = left + sgDates->columnViewportPosition(2);
  pnlDesiredTime->adjustSize();
  const int w = std::max(pnlDesiredTime->sizeHint().width(), 12);
  {
    // Without the blocker the new width would raise sectionResized, and ClampDatesColumnWidth
    // would call this method again from within itself.
    const QSignalBlocker block(sgDates->horizontalHeader());
    // Column 2 follows the panel: a panel 200 wide gives a column of 204. The limits are those
    // ClampDatesColumnWidth keeps for this column.
    sgDates->setColumnWidth(2, std::clamp(w + 4, 12, 300));
  }
  pnlDesiredTime->setGeometry(x2, 0, w, pnlDesiredTime->sizeHint().height());
  FDeltaTPanel->setGeometry(x2, pnlDesiredTime->height(), w, FDeltaTPanel->sizeHint().height());
  // Read only now, because the width just given to column 2 shifts all columns to its right; x2
  // could be taken earlier, as a column's own width does not move its left edge.
  const int x5 = left + sgDates->columnViewportPosition(5);
  btnRowAsReference->move(x5, 0);
  btnRowAsReference->setFixedHeight(pnlDesiredTime->height());
  btnZeroDeltaT->setFixedHeight(pnlDesiredTime->height());
  pnlDateRangeWarning->setFixedHeight(pnlDesiredTime->height());
  pnlDateRangeWarning->move(x5 + btnRowAsReference->sizeHint().width() + 4, 0);
}

// Column 0 is fixed at 31 pixels, column 1 keeps 250 to 1000, column 2 keeps 12 to 300 and the
// others 12 to 250. Dragging column 1 to 200 therefore brings it back to 250.
void TDatesPage::ClampDatesColumnWidth(int index) {
  int lo = 12, hi = 250;
  if (index == 0) lo = hi = 31;
  if (index == 1) lo = 250, hi = 1000;
  if (index == 2) hi = 300;
  const int w = sgDates->columnWidth(index);
  if (w < lo || w > hi) {
    // Blocked so that the correction does not raise sectionResized and enter this method a second
    // time.
    const QSignalBlocker block(sgDates->horizontalHeader());
    sgDates->setColumnWidth(index, std::clamp(w, lo, hi));
  }
  // Runs for a width within the limits too, since any resize moves the columns after it. It also
  // sets column 2 back to the picker panel's width, whatever width was dragged.
  AlignDatesToolbar();
}

void TDatesPage::ShowGreyOutLevel(int level) {
  // All four buttons are set, so exactly one stays down for levels 0 to 3, and a click on the
  // button already down does not leave it up once this has run.
  for (int l = 0; l < 4; ++l) FGreyOutButtons[l]->setChecked(l == level);
}

// Only the font changes here; the panel's new size is taken into account when AlignDatesToolbar
// next runs.
void TDatesPage::ApplyFontSize(int pointSize) {
  for (QWidget* w : std::initializer_list<QWidget*>{dtPicker, edtZoneOffset, lblOffsetChange, lblShift}) {
    QFont f = w->font();
    f.setPointSize(pointSize);
    w->setFont(f);
  }
}

QWidget* TDatesPage::DesiredTimePanel() const { return pnlDesiredTime; }
// The button of level 3 is the last one added to the tool row, so it marks the right end of the
// tools.
QWidget* TDatesPage::LastGridTool() const { return FGreyOutButtons[3]; }
