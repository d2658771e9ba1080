// The metadata page: its building, the "file was just written" banners, the
// lists kept in halves, and the wiring of its controls.
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <functional>
#include <limits>
#include <string>

#include "model/MediaFile.h"
#include "ui/metadata/MetadataEditorLogic.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

TStringGrid* NewGrid(const char* name, QWidget* parent) { return Named(new TStringGrid(parent), name); }

// An item grid: whole rows selected, ranges allowed, titles in row 0.
void ItemGrid(TStringGrid* grid, std::initializer_list<const char*> titles) {
  grid->SetColCount(static_cast<int>(titles.size()));
  grid->SetRowCount(1);
  int c = 0;
  for (const char* t : titles) grid->SetCells(c++, 0, QString::fromUtf8(t));
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->SetEditing(false);
  // Selected cells show their text in blue.
  QPalette p = grid->palette();
  p.setColor(QPalette::HighlightedText, QColor(0x00, 0x00, 0xFF));
  p.setColor(QPalette::Highlight, QColor(0xCC, 0xE4, 0xFF));
  grid->setPalette(p);
}

// One metadata list: a caption, its key list and its grid (and the grid of
// the planned additions where the list has one).
QWidget* MetaBlock(QWidget* parent, const char* name, const QString& caption, QComboBox* combo,
                   QWidget* grid, QWidget* addit = nullptr, QWidget* banner = nullptr) {
  auto* block = Named(new QWidget(parent), name);
  auto* v = VBox(block, 0, 2);
  auto* bar = Named(new TPanel(block), (std::string(name) + "Bar").c_str());
  bar->SetGradient(QColor(0x4A, 0x6F, 0x9C), QColor(0x2A, 0x48, 0x70));
  auto* top = HBox(bar, 3, 6);
  auto* label = Named(new QLabel(caption, bar), (std::string(name) + "caplabel").c_str());
  top->addWidget(label);
  if (combo) top->addWidget(combo, 1);
  v->addWidget(bar);
  if (banner) v->addWidget(banner);
  v->addWidget(grid, 2);
  if (addit) {
    v->addWidget(Named(new QLabel(QStringLiteral("Planned changes/additions:"), block),
                       (std::string(name) + "additlabel").c_str()));
    v->addWidget(addit, 1);
  }
  return block;
}

// The banner of one list that says its file was just written; hidden until
// then (ShowSavedInfoBanner).
TPanel* SavedBanner(QWidget* parent, const char* name) {
  auto* banner = Named(new TPanel(parent), name);
  banner->SetColor(QColor(0xFF, 0xFF, 0xE1));
  banner->setToolTip(QStringLiteral(
      "File was just written This is the original file, but the info reflects the saved file.\r\nNo problem. "
      "You can easily re-process after setting another time.\r\nFor exact representation better load the "
      "processed file or original again."));
  auto* caption = Named(new QLabel(QStringLiteral("       Source file, but info reflects saved file. Hover for hint..."),
                                   banner),
                        (std::string(name) + "Caption").c_str());
  HBox(banner, 3, 0)->addWidget(caption, 1);
  banner->hide();
  return banner;
}

// The object names of one video list's controls.
struct TVideoListNames {
  const char *Panel, *Block, *Caption, *Combo, *Grid;
  const char* Addit;  // the planned additions; null for a list without
  const char* Banner;
};

// One video list in its panel: the caption with the key list, the saved
// banner, the grid of items and, where the list has one, the grid of planned
// additions.
TPanel* BuildVideoList(QSplitter* parent, const TVideoListNames& names, QComboBox*& combo, TStringGrid*& grid,
                       TStringGrid** addit, TPanel*& banner) {
  auto* panel = Named(new TPanel(parent), names.Panel);
  NEW_CONTROL(combo, names.Combo, QComboBox, panel);
  grid = NewGrid(names.Grid, panel);
  if (addit) *addit = NewGrid(names.Addit, panel);
  banner = SavedBanner(panel, names.Banner);
  VBox(panel, 0, 0)->addWidget(MetaBlock(panel, names.Block, QString::fromUtf8(names.Caption), combo, grid,
                                         addit ? *addit : nullptr, banner));
  return panel;
}

// The cells of an item list. The editor of a value cell takes the whole
// value: a line editor's default limit (32767 characters) would cut a longer
// one as it is opened, and Return would write the cut text into the item.
// A cell draws only the head of its text: a value or key of megabytes (a
// damaged or hostile file) was laid out whole at every paint, seconds each,
// for the few hundred characters a cell can show.
class TItemCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setMaxLength(std::numeric_limits<int>::max());
    return editor;
  }
  QString displayText(const QVariant& value, const QLocale& locale) const override {
    if (value.typeId() == QMetaType::QString) {
      const QString text = value.toString();
      if (text.size() > kShownCharacters) {
        qsizetype head = kShownCharacters;
        if (text.at(head - 1).isHighSurrogate()) --head;  // no half of a character
        return QStyledItemDelegate::displayText(QString(text.left(head) + QChar(0x2026)), locale);
      }
    }
    return QStyledItemDelegate::displayText(value, locale);
  }

 private:
  // More than the widest cell shows.
  static constexpr qsizetype kShownCharacters = 1000;
};

// Delete in an item grid, as a key-up: once per release of the key. A key
// held down repeats, and each repeat comes as a release and a press; the
// rows after a deletion stay selected, so a held Delete taken at each of its
// repeats would delete one item after the other.
class TKeyUpFilter : public QObject {
 public:
  TKeyUpFilter(QObject* parent, std::function<void(int)> onKeyUp) : QObject(parent), FOnKeyUp(std::move(onKeyUp)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->isAutoRepeat()) FOnKeyUp(key->key());
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(int)> FOnKeyUp;
};

}  // namespace

TMetadataPage::TMetadataPage(std::unique_ptr<THost> host, QWidget* parent)
    : QWidget(parent), FHost(std::move(host)) {
  setObjectName(QStringLiteral("MetadataPage"));
  BuildControls();
  BuildParkingPanel();
  ConnectHandlers();
}

TMetadataPage::~TMetadataPage() {
  // ~QWidget would delete the child widgets after this object's own part is
  // gone; the signals their going sets off (a resize, a current cell, a
  // closed editor) would then reach the handlers of an object that no longer
  // exists. The connections of the page's widgets to it are cut first,
  // those of the parked ones too.
  QList<QObject*> widgets = findChildren<QObject*>();
  if (ParkingpnlRightT2) widgets += ParkingpnlRightT2->findChildren<QObject*>();
  for (QObject* w : widgets) QObject::disconnect(w, nullptr, this, nullptr);
}

TPanel* TMetadataPage::ParkingPanel() const { return ParkingpnlRightT2.data(); }

void TMetadataPage::BuildControls() {
  NEW_CONTROL(pnlRightT2_HOLDER, "pnlRightT2_HOLDER", TPanel, this);
  VBox(this, 0, 0)->addWidget(pnlRightT2_HOLDER);
  auto* rv = VBox(pnlRightT2_HOLDER, 0, 2);
  auto* bar = Named(new TPanel(pnlRightT2_HOLDER), "pnlMetaToolbar");
  auto* b = HBox(bar, 2, 6);
  NEW_CONTROL(btnFillMetaVariables, "btnFillMetaVariables", QToolButton, bar);
  SpeedButton(btnFillMetaVariables, QStringLiteral(" Fill.. "),
              QStringLiteral("Pressing 'Fill' will fill each metalist with all available tags.\r\n"
                             "It will not overwrite existing varibles, so it can be used safely."));
  NEW_CONTROL(btnCopyrightSign, "bntCopyRightSymbol", QToolButton, bar);
  SpeedButton(btnCopyrightSign, QString::fromUtf8("\xC2\xA9"), QStringLiteral("Copy the copyright sign"));
  NEW_CONTROL(optcbUseExtendedTagList, "optcbUseExtendedTagList", QCheckBox, QStringLiteral("Use extended tags list"), bar);
  NEW_CONTROL(optcbAllowDuplicateKeysInMeta, "optcbAllowDuplicateKeysInMeta", QCheckBox, QStringLiteral("Allow Duplicates"), bar);
  optcbAllowDuplicateKeysInMeta->setEnabled(false);
  optcbAllowDuplicateKeysInMeta->hide();
  NEW_CONTROL(btnExternaliseItemlist, "btnExternaliseItemlist", QToolButton, bar);
  SpeedButton(btnExternaliseItemlist, QStringLiteral(" Dump "),
              QStringLiteral("This will save the items in the Comboxes to a list that you can edit..."));
  b->addWidget(btnFillMetaVariables);
  b->addWidget(btnCopyrightSign);
  b->addWidget(optcbUseExtendedTagList);
  b->addWidget(optcbAllowDuplicateKeysInMeta);
  b->addStretch(1);
  b->addWidget(btnExternaliseItemlist);
  rv->addWidget(bar);

  // Four metadata lists in two rows of two, split in halves both ways.
  NEW_CONTROL(pnlRightT2_FillMeta, "pnlRightT2_FillMeta", TPanel, pnlRightT2_HOLDER);
  auto* fm = VBox(pnlRightT2_FillMeta, 0, 0);
  NEW_CONTROL(SplitterListRows, "Splitter4", QSplitter, Qt::Vertical, pnlRightT2_FillMeta);
  auto* upperLists = Named(new TPanel(SplitterListRows), "Panel67");
  auto* top = VBox(upperLists, 0, 0);
  NEW_CONTROL(SplitterUpperLists, "Splitter3", QSplitter, Qt::Horizontal, upperLists);
  top->addWidget(SplitterUpperLists);
  auto* lowerLists = Named(new TPanel(SplitterListRows), "Panel68");
  auto* bottom = VBox(lowerLists, 0, 0);
  NEW_CONTROL(SplitterLowerLists, "Splitter3b", QSplitter, Qt::Horizontal, lowerLists);
  bottom->addWidget(SplitterLowerLists);
  SplitterListRows->addWidget(upperLists);
  SplitterListRows->addWidget(lowerLists);
  fm->addWidget(SplitterListRows);

  TPanel* meta1 = BuildVideoList(SplitterUpperLists,
                                 {"Panel58", "blkMeta1", "Metadata in \\moov\\udta\\meta", "cboxMeta1Items",
                                  "sgMD_Meta1", nullptr, "Panel105"},
                                 cboxMeta1Items, sgMD_Meta1, nullptr, FMeta1SavedBanner);
  TPanel* meta2 = BuildVideoList(SplitterUpperLists,
                                 {"Panel59", "blkMeta2", "Metadata in \\moov\\meta", "cboxMeta2Items", "sgMD_Meta2",
                                  "sgMD_Meta2_addit", "Panel104"},
                                 cboxMeta2Items, sgMD_Meta2, &sgMD_Meta2_addit, FMeta2SavedBanner);
  SplitterUpperLists->addWidget(meta2);
  SplitterUpperLists->addWidget(meta1);
  TPanel* udta = BuildVideoList(SplitterLowerLists,
                                {"Panel61", "blkUdta", "Metadata in \\moov\\udta", "cboxUdtaItems", "sgMD_UDTA",
                                 "sgMD_udta_addit", "Panel106"},
                                cboxUdtaItems, sgMD_UDTA, &sgMD_udta_addit, FUdtaSavedBanner);
  TPanel* xtra = BuildVideoList(SplitterLowerLists,
                                {"Panel62", "blkXtra", "Metadata in \\moov\\udta\\Xtra", "cboxXtraItems",
                                 "sgMD_Xtra", nullptr, "Panel107"},
                                cboxXtraItems, sgMD_Xtra, nullptr, FXtraSavedBanner);
  SplitterLowerLists->addWidget(udta);
  SplitterLowerLists->addWidget(xtra);
  rv->addWidget(pnlRightT2_FillMeta, 1);

  // The photo's EXIF tags take the place of the video lists for a JPEG.
  NEW_CONTROL(pnlRightT2_FillEXIF, "pnlRightT2_FillEXIF", TPanel, pnlRightT2_HOLDER);
  sgMD_EXIF = NewGrid("sgMD_EXIF", pnlRightT2_FillEXIF);
  sgMD_EXIF_addit = NewGrid("sgMD_EXIF_addit", pnlRightT2_FillEXIF);
  auto* ev = VBox(pnlRightT2_FillEXIF, 0, 2);
  ev->addWidget(MetaBlock(pnlRightT2_FillEXIF, "blkExif", QStringLiteral("EXIF - NOT COMPLETE YET"), nullptr,
                          sgMD_EXIF, sgMD_EXIF_addit));
  auto* note = Named(new QLabel(QStringLiteral("For .jpg photo files only the location data is shown. The location "
                                               "can be edited in the location tab."),
                                pnlRightT2_FillEXIF),
                     "lblExifNote");
  note->setWordWrap(true);
  ev->addWidget(note);
  rv->addWidget(pnlRightT2_FillEXIF, 1);
  pnlRightT2_FillEXIF->hide();

  ItemGrid(sgMD_Meta2, {"UI", "Variable", "Value", "A", "A", "S"});
  for (TStringGrid* g : {sgMD_Meta1, sgMD_UDTA, sgMD_Xtra}) ItemGrid(g, {"UI", "Variable", "Value", "A", "A"});
  ItemGrid(sgMD_EXIF, {"UI", "Variable", "Value"});
  sgMD_Meta2->setColumnWidth(1, 230);
  sgMD_Meta1->setColumnWidth(1, 120);
  sgMD_Xtra->setColumnWidth(1, 160);
  for (TStringGrid* g : {sgMD_Meta2, sgMD_Meta1, sgMD_UDTA, sgMD_Xtra, sgMD_EXIF}) {
    g->setColumnWidth(0, 36);
    g->setColumnWidth(2, 200);
    g->horizontalHeader()->setStretchLastSection(true);
  }
  for (TStringGrid* g : {sgMD_Meta2_addit, sgMD_udta_addit, sgMD_EXIF_addit}) g->setMaximumHeight(90);
  cboxUdtaItems->setToolTip(QStringLiteral("This is generally not the preferred place to store string data. Better "
                                           "use either \\moov\\meta or the \\moov\\udta\\meta.."));
}

void TMetadataPage::BuildParkingPanel() {
  // Built here and placed by the window on its page of parked controls.
  NEW_CONTROL(ParkingpnlRightT2, "ParkingpnlRightT2", TPanel, this);
  auto* park = HBox(ParkingpnlRightT2, 0, 2);
  NEW_CONTROL(cboxMeta1Items1, "cboxMeta1Items1", QComboBox, ParkingpnlRightT2);
  NEW_CONTROL(cboxMeta2Items1, "cboxMeta2Items1", QComboBox, ParkingpnlRightT2);
  NEW_CONTROL(cboxUdtaItems1, "cboxUdtaItems1", QComboBox, ParkingpnlRightT2);
  NEW_CONTROL(cboxXtraItems1, "cboxXtraItems1", QComboBox, ParkingpnlRightT2);
  for (QWidget* w : std::initializer_list<QWidget*>{
           cboxMeta1Items1, cboxMeta2Items1, cboxUdtaItems1, cboxXtraItems1, NewGrid("sgMD_Meta4", ParkingpnlRightT2),
           NewGrid("sgMD_UDTA1", ParkingpnlRightT2), NewGrid("sgMD_Xtra1", ParkingpnlRightT2),
           NewGrid("sgMD_udta_addit1", ParkingpnlRightT2)})
    park->addWidget(w);
  ParkingpnlRightT2->setMaximumHeight(120);
}

void TMetadataPage::ConnectHandlers() {
  struct TWiring {
    int Section;
    QComboBox* PhotoCombo;
  };
  const TWiring wiring[] = {{MetaEditor::secMeta2, cboxMeta2Items1},
                            {MetaEditor::secMeta1, cboxMeta1Items1},
                            {MetaEditor::secUdta, cboxUdtaItems1},
                            {MetaEditor::secXtra, cboxXtraItems1}};
  for (const TWiring& w : wiring) {
    const int s = w.Section;
    TStringGrid* grid = SectionGrid(s);
    grid->setItemDelegate(new TItemCellDelegate(grid));
    // The photo panel's lists are never filled; their handlers read the video panel's lists.
    for (QComboBox* c : {SectionCombo(s), w.PhotoCombo})
      connect(c, &QComboBox::activated, this, [this, s](int) { SectionItemsSelect(s); });
    connect(grid, &TStringGrid::currentCellChanged, this,
            [this, s](int row, int col, int, int) { SectionSelectCell(s, col, row + 1); });
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this, s] { SectionEditingDone(s); });
    grid->installEventFilter(new TKeyUpFilter(grid, [this, s](int key) { SectionKeyUp(s, key); }));
  }
  connect(btnFillMetaVariables, &QToolButton::clicked, this, &TMetadataPage::btnFillAllMetaVariablesClick);
  connect(btnCopyrightSign, &QToolButton::clicked, this,
          [] { QApplication::clipboard()->setText(QString::fromUtf8("\xC2\xA9")); });
  connect(optcbUseExtendedTagList, &QCheckBox::clicked, this, &TMetadataPage::optcbUseExtendedTagListClick);
  connect(btnExternaliseItemlist, &QToolButton::clicked, this, [this] { FHost->DumpMetadataKeyTable(); });
  connect(pnlRightT2_FillMeta, &TPanel::Resized, this, &TMetadataPage::SplitListsInHalves);
  connect(pnlRightT2_FillEXIF, &TPanel::Resized, this, &TMetadataPage::SplitListsInHalves);
}

void TMetadataPage::SplitListsInHalves() {
  const int h = SplitterListRows->height() - SplitterListRows->handleWidth();
  if (h > 0) {
    QSignalBlocker block(SplitterListRows);
    SplitterListRows->setSizes({h / 2 + h % 2, h / 2});
  }
  for (QSplitter* s : {SplitterUpperLists, SplitterLowerLists}) {
    const int w = s->width() - s->handleWidth();
    if (w <= 0) continue;
    QSignalBlocker block(s);
    s->setSizes({w / 2 + w % 2, w / 2});
  }
}

void TMetadataPage::ShowSavedInfoBanner(const TMP4File& file) {
  for (TPanel* banner : {FMeta2SavedBanner, FMeta1SavedBanner, FUdtaSavedBanner, FXtraSavedBanner})
    banner->setVisible(file.CopyValidated);
}
