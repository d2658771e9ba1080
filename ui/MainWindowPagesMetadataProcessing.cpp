// Pages 2 (metadata) and 3 (processing) of the main window; page 3 holds the
// shared panels' holders and the photo view on its left, the processing page
// (ui/processing/) on its right, and what that page asks of the window.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>

#include "model/MP4Writing_Main.h"
#include "model/MediaFile.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowBuild.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/shell/WindowHost.h"

namespace {

// The holders of the shared video window, its control bar and the general
// information, stacked under what the left column already holds; they stay
// empty until the shared controls move in.
void StackVideoHolders(QVBoxLayout* column, TPanel* video, TPanel* controls, TPanel* info) {
  VBox(video, 0, 0);
  // The preview keeps a usable height beside the information grid, which
  // would otherwise take every free pixel of the column.
  video->setMinimumHeight(120);
  video->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  VBox(controls, 0, 0);
  controls->setFixedHeight(36);
  VBox(info, 0, 0);
  column->addWidget(video, 2);
  column->addWidget(controls);
  column->addWidget(info, 1);
}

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

// The window's side of the processing page.
class TProcessingHost : public TProcessingPage::THost {
 public:
  explicit TProcessingHost(TForm1& form) : FForm(form) {}
  TMP4List* LoadedFiles() override { return FForm.FFileList.get(); }
  const TMP4File* CurrentFile() override { return FForm.FCurrentFile; }
  bool PageShown() override { return FForm.CurrentPage() == 3; }
  bool RunBusy() override { return FForm.FBusyProcessing; }
  void SetRevertBusy(bool busy) override { FForm.FBusyProcessing = busy; }
  bool Option(std::string_view controlName) override { return FForm.Option(controlName); }
  void DebugLog(const std::string& line) override { FForm.DebugLog(line); }
  void ShowMessageLine(const QString& text, int level, bool flash) override {
    FForm.ShowMessageLine(text, level, flash);
  }
  void WriteAllFiles() override { FForm.WriteAllFiles(); }
  void RemoveFiles(const std::vector<int32_t>& ids) override { FForm.RemoveFilesByID(ids); }
  void LoadFiles(const QStringList& names) override { FForm.LoadFiles(names); }

 private:
  TForm1& FForm;
};

}  // namespace

void TForm1::BuildPageMeta() {
  NEW_CONTROL(pnlLeftT2, "pnlLeftT2", TPanel, TAB2_Meta);
  auto* lv = VBox(pnlLeftT2, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER2, "pnlFileStringgridHOLDER2", TPanel, pnlLeftT2);
  VBox(pnlFileStringgridHOLDER2, 0, 0);
  NEW_CONTROL(pnlVideoHOLDER2, "pnlVideoHOLDER2", TPanel, pnlLeftT2);
  NEW_CONTROL(pnlVideoControlsHolder2, "pnlVideoControlsHolder2", TPanel, pnlLeftT2);
  NEW_CONTROL(pnlGenerelFineInfoHolder2, "pnlGenerelFineInfoHolder2", TPanel, pnlLeftT2);
  lv->addWidget(pnlFileStringgridHOLDER2, 3);
  StackVideoHolders(lv, pnlVideoHOLDER2, pnlVideoControlsHolder2, pnlGenerelFineInfoHolder2);

  NEW_CONTROL(pnlRightT2_HOLDER, "pnlRightT2_HOLDER", TPanel, TAB2_Meta);
  auto* rv = VBox(pnlRightT2_HOLDER, 0, 2);
  auto* bar = Named(new TPanel(pnlRightT2_HOLDER), "pnlMetaToolbar");
  auto* b = HBox(bar, 2, 6);
  NEW_CONTROL(btnFillMetaVariables, "btnFillMetaVariables", QToolButton, bar);
  SpeedButton(btnFillMetaVariables, QStringLiteral(" Fill.. "),
              QStringLiteral("Pressing 'Fill' will fill each metalist with all available tags.\r\n"
                             "It will not overwrite existing varibles, so it can be used safely."));
  NEW_CONTROL(bntCopyRightSymbol, "bntCopyRightSymbol", QToolButton, bar);
  SpeedButton(bntCopyRightSymbol, QString::fromUtf8("\xC2\xA9"), QStringLiteral("Copy the copyright sign"));
  NEW_CONTROL(optcbUseExtendedTagList, "optcbUseExtendedTagList", QCheckBox, QStringLiteral("Use extended tags list"), bar);
  NEW_CONTROL(optcbAllowDuplicateKeysInMeta, "optcbAllowDuplicateKeysInMeta", QCheckBox, QStringLiteral("Allow Duplicates"), bar);
  optcbAllowDuplicateKeysInMeta->setEnabled(false);
  optcbAllowDuplicateKeysInMeta->hide();
  NEW_CONTROL(btnExternaliseItemlist, "btnExternaliseItemlist", QToolButton, bar);
  SpeedButton(btnExternaliseItemlist, QStringLiteral(" Dump "),
              QStringLiteral("This will save the items in the Comboxes to a list that you can edit..."));
  b->addWidget(btnFillMetaVariables);
  b->addWidget(bntCopyRightSymbol);
  b->addWidget(optcbUseExtendedTagList);
  b->addWidget(optcbAllowDuplicateKeysInMeta);
  b->addStretch(1);
  b->addWidget(btnExternaliseItemlist);
  rv->addWidget(bar);

  // Four metadata lists in two rows of two, split in halves both ways.
  NEW_CONTROL(pnlRightT2_FillMeta, "pnlRightT2_FillMeta", TPanel, pnlRightT2_HOLDER);
  auto* fm = VBox(pnlRightT2_FillMeta, 0, 0);
  NEW_CONTROL(Splitter4, "Splitter4", QSplitter, Qt::Vertical, pnlRightT2_FillMeta);
  NEW_CONTROL(Panel67, "Panel67", TPanel, Splitter4);
  auto* top = VBox(Panel67, 0, 0);
  NEW_CONTROL(Splitter3, "Splitter3", QSplitter, Qt::Horizontal, Panel67);
  top->addWidget(Splitter3);
  auto* bottomHolder = Named(new TPanel(Splitter4), "Panel68");
  auto* bottom = VBox(bottomHolder, 0, 0);
  NEW_CONTROL(Splitter3b, "Splitter3b", QSplitter, Qt::Horizontal, bottomHolder);
  bottom->addWidget(Splitter3b);
  Splitter4->addWidget(Panel67);
  Splitter4->addWidget(bottomHolder);
  fm->addWidget(Splitter4);

  NEW_CONTROL(Panel58, "Panel58", TPanel, Splitter3);
  NEW_CONTROL(cboxMeta1Items, "cboxMeta1Items", QComboBox, Panel58);
  sgMD_Meta1 = NewGrid("sgMD_Meta1", Panel58);
  Panel105 = SavedBanner(Panel58, "Panel105");
  VBox(Panel58, 0, 0)->addWidget(MetaBlock(Panel58, "blkMeta1", QStringLiteral("Metadata in \\moov\\udta\\meta"), cboxMeta1Items,
                                           sgMD_Meta1, nullptr, Panel105));
  auto* meta2 = Named(new TPanel(Splitter3), "Panel59");
  NEW_CONTROL(cboxMeta2Items, "cboxMeta2Items", QComboBox, meta2);
  sgMD_Meta2 = NewGrid("sgMD_Meta2", meta2);
  sgMD_Meta2_addit = NewGrid("sgMD_Meta2_addit", meta2);
  Panel104 = SavedBanner(meta2, "Panel104");
  VBox(meta2, 0, 0)->addWidget(MetaBlock(meta2, "blkMeta2", QStringLiteral("Metadata in \\moov\\meta"), cboxMeta2Items,
                                         sgMD_Meta2, sgMD_Meta2_addit, Panel104));
  Splitter3->addWidget(meta2);
  Splitter3->addWidget(Panel58);

  NEW_CONTROL(Panel61, "Panel61", TPanel, Splitter3b);
  NEW_CONTROL(cboxUdtaItems, "cboxUdtaItems", QComboBox, Panel61);
  sgMD_UDTA = NewGrid("sgMD_UDTA", Panel61);
  sgMD_udta_addit = NewGrid("sgMD_udta_addit", Panel61);
  Panel106 = SavedBanner(Panel61, "Panel106");
  VBox(Panel61, 0, 0)->addWidget(MetaBlock(Panel61, "blkUdta", QStringLiteral("Metadata in \\moov\\udta"), cboxUdtaItems,
                                           sgMD_UDTA, sgMD_udta_addit, Panel106));
  auto* xtra = Named(new TPanel(Splitter3b), "Panel62");
  NEW_CONTROL(cboxXtraItems, "cboxXtraItems", QComboBox, xtra);
  sgMD_Xtra = NewGrid("sgMD_Xtra", xtra);
  Panel107 = SavedBanner(xtra, "Panel107");
  VBox(xtra, 0, 0)->addWidget(MetaBlock(xtra, "blkXtra", QStringLiteral("Metadata in \\moov\\udta\\Xtra"), cboxXtraItems,
                                        sgMD_Xtra, nullptr, Panel107));
  Splitter3b->addWidget(Panel61);
  Splitter3b->addWidget(xtra);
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

  SplitterT2 = NewPageSplitter(TAB2_Meta, "SplitterT2", pnlLeftT2, pnlRightT2_HOLDER);
}

void TForm1::ShowSavedInfoBanner(const TMP4File& file) {
  for (TPanel* banner : {Panel104, Panel105, Panel106, Panel107}) banner->setVisible(file.CopyValidated);
}

void TForm1::BuildPageProcess() {
  NEW_CONTROL(pnlLeftT3, "pnlLeftT3", TPanel, TAB3_process);
  auto* lv = VBox(pnlLeftT3, 0, 2);
  NEW_CONTROL(pnlVideoHOLDER3, "pnlVideoHOLDER3", TPanel, pnlLeftT3);
  NEW_CONTROL(pnlVideoControlsHolder3, "pnlVideoControlsHolder3", TPanel, pnlLeftT3);
  NEW_CONTROL(pnlGenerelFineInfoHolder3, "pnlGenerelFineInfoHolder3", TPanel, pnlLeftT3);
  StackVideoHolders(lv, pnlVideoHOLDER3, pnlVideoControlsHolder3, pnlGenerelFineInfoHolder3);
  FProcessingPage = new TProcessingPage(std::make_unique<TProcessingHost>(*this), TAB3_process);
  // The page's photo view stands in the left column, under the preview.
  lv->addWidget(FProcessingPage->PhotoView(), 1);
  SplitterT3 = NewPageSplitter(TAB3_process, "SplitterT3", pnlLeftT3, FProcessingPage);
}

void TForm1::WriteAllFiles() {
  ProcessAllFiles();
  FHost->Flush();  // what the run's host still holds, before the page marks the rows it did not reach
}
