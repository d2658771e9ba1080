// Pages 2 (metadata) and 3 (processing) of the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>

#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowBuild.h"
#include "ui/widgets/MainWindowWidgets.h"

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

void TForm1::BuildPageProcess() {
  NEW_CONTROL(pnlLeftT3, "pnlLeftT3", TPanel, TAB3_process);
  auto* lv = VBox(pnlLeftT3, 0, 2);
  NEW_CONTROL(pnlVideoHOLDER3, "pnlVideoHOLDER3", TPanel, pnlLeftT3);
  NEW_CONTROL(pnlVideoControlsHolder3, "pnlVideoControlsHolder3", TPanel, pnlLeftT3);
  NEW_CONTROL(pnlGenerelFineInfoHolder3, "pnlGenerelFineInfoHolder3", TPanel, pnlLeftT3);
  StackVideoHolders(lv, pnlVideoHOLDER3, pnlVideoControlsHolder3, pnlGenerelFineInfoHolder3);
  // Shown from the first photo copy of a write run on.
  NEW_CONTROL(Image2, "Image2", QLabel, pnlLeftT3);
  Image2->setAlignment(Qt::AlignCenter);
  Image2->setMinimumHeight(120);
  Image2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Image2->hide();
  lv->addWidget(Image2, 1);

  auto* right = Named(new TPanel(TAB3_process), "pnlRightT3");
  auto* v = VBox(right, 0, 2);

  auto* target = Named(new TPanel(right), "pnlTargetFolder");
  auto* t = HBox(target, 2, 4);
  t->addWidget(Named(new QLabel(QStringLiteral("Target folder:"), target), "lblTargetFolder"));
  NEW_CONTROL(edtTargetFolder, "edtTargetFolder", QLineEdit, target);
  edtTargetFolder->setReadOnly(true);
  NEW_CONTROL(btnSelectTargetFolder, "btnSelectTargetFolder", QToolButton, target);
  SpeedButton(btnSelectTargetFolder, QStringLiteral("Select folder"), QStringLiteral("Select target folder for processed files."));
  btnSelectTargetFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  btnSelectTargetFolder->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  NEW_CONTROL(btnGoProcess, "btnGoProcess", QToolButton, target);
  SpeedButton(btnGoProcess, QStringLiteral("Go"), QStringLiteral("Start processing"));
  btnGoProcess->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  btnGoProcess->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnGoProcess->setEnabled(false);
  NEW_CONTROL(btnRevertFiles, "btnRevertFiles", QToolButton, target);
  SpeedButton(btnRevertFiles, QStringLiteral("R"), QStringLiteral("Revert modified file to original"));
  // The room of the tutorial callouts 5 and 6 in the row, beside their
  // buttons (shown with the callouts).
  auto* place5 = Named(new QWidget(target), "pnlTutHint5Place");
  auto* place6 = Named(new QWidget(target), "pnlTutHint6Place");
  place5->hide();
  place6->hide();
  t->addWidget(edtTargetFolder, 1);
  t->addWidget(place5);
  t->addWidget(btnSelectTargetFolder);
  t->addWidget(place6);
  t->addWidget(btnGoProcess);
  t->addWidget(btnRevertFiles);
  v->addWidget(target);

  auto* opts = Named(new TPanel(right), "pnlProcessOptions");
  auto* o = HBox(opts, 2, 8);
  NEW_CONTROL(optcbAddDateToFileName, "optcbAddDateToFileName", QCheckBox, QStringLiteral("Put date-time in filename"), opts);
  NEW_CONTROL(optcbReplaceExistingDateInFileName, "optcbReplaceExistingDateInFileName", QCheckBox, QStringLiteral("and REPLACE current date in filename"), opts);
  NEW_CONTROL(optcbCircumventGPbug, "optcbCircumventGPbug", QCheckBox, QStringLiteral("Prevent GP issue (*.mp4 -> *.mp4.mov)"), opts);
  NEW_CONTROL(optcbCircumventGPbugRemMP4, "optcbCircumventGPbugRemMP4", QCheckBox, QStringLiteral("also remove mp4 (*.mp4 -> *.mov)"), opts);
  for (QWidget* w : std::initializer_list<QWidget*>{optcbAddDateToFileName, optcbReplaceExistingDateInFileName,
                                                    optcbCircumventGPbug, optcbCircumventGPbugRemMP4})
    o->addWidget(w);
  o->addStretch(1);
  v->addWidget(opts);

  NEW_CONTROL(pnlNoValidTargetFolderOrange, "pnlNoValidTargetFolderOrange", TPanel, right);
  pnlNoValidTargetFolderOrange->SetColor(QColor(0xFF, 0xA5, 0x00));
  auto* nv = HBox(pnlNoValidTargetFolderOrange, 4, 0);
  NEW_CONTROL(Label3, "Label3", QLabel, QStringLiteral("No valid target folder."), pnlNoValidTargetFolderOrange);
  Label3->setWordWrap(true);
  nv->addWidget(Label3, 1);
  NEW_CONTROL(Label10, "Label10", QLabel, pnlNoValidTargetFolderOrange);  // the countdown of the banner
  nv->addWidget(Label10);
  pnlNoValidTargetFolderOrange->hide();
  v->addWidget(pnlNoValidTargetFolderOrange);

  NEW_CONTROL(pnlShowDisabledGoButtonInfo, "pnlShowDisabledGoButtonInfo", TPanel, right);
  auto* di = HBox(pnlShowDisabledGoButtonInfo, 2, 4);
  NEW_CONTROL(Image12, "Image12", QLabel, pnlShowDisabledGoButtonInfo);
  Image12->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
  auto* whyDisabled = Named(new QLabel(QStringLiteral("Why is Go disabled?"), pnlShowDisabledGoButtonInfo),
                            "lblDisabledGoButtonInfo");
  NEW_CONTROL(memDisabledGoButtonInfo1, "memDisabledGoButtonInfo1", QPlainTextEdit, pnlShowDisabledGoButtonInfo);
  memDisabledGoButtonInfo1->setReadOnly(true);
  memDisabledGoButtonInfo1->setFrameShape(QFrame::NoFrame);
  memDisabledGoButtonInfo1->setPlainText(
      QStringLiteral("The Go button is enabled when files are loaded and a valid target folder is selected."));
  memDisabledGoButtonInfo1->setMaximumHeight(48);
  NEW_CONTROL(memDisabledGoButtonInfo2, "memDisabledGoButtonInfo2", QPlainTextEdit, pnlShowDisabledGoButtonInfo);
  memDisabledGoButtonInfo2->setReadOnly(true);
  memDisabledGoButtonInfo2->setFrameShape(QFrame::NoFrame);
  memDisabledGoButtonInfo2->setPlainText(
      QStringLiteral("The target folder must exist, be writable and differ from the source folders."));
  memDisabledGoButtonInfo2->setMaximumHeight(48);
  di->addWidget(Image12);
  di->addWidget(whyDisabled);
  di->addWidget(memDisabledGoButtonInfo1, 1);
  di->addWidget(memDisabledGoButtonInfo2, 1);
  v->addWidget(pnlShowDisabledGoButtonInfo);

  auto* lists = Named(new QSplitter(Qt::Vertical, right), "SplitterProcess");
  sgProcessList = NewGrid("sgProcessList", lists);
  sgProcessWarnings = NewGrid("sgProcessWarnings", lists);
  auto* logs = Named(new QSplitter(Qt::Horizontal, lists), "SplitterProcessLogs");
  NEW_CONTROL(memProcessLogSuccess, "memProcessLogSuccess", QPlainTextEdit, logs);
  memProcessLogSuccess->setReadOnly(true);
  memProcessLogSuccess->setPlaceholderText(QStringLiteral("Process log"));
  NEW_CONTROL(memProcessLogErrors, "memProcessLogErrors", QPlainTextEdit, logs);
  memProcessLogErrors->setReadOnly(true);
  memProcessLogErrors->setPlaceholderText(QStringLiteral("Errors"));
  logs->addWidget(memProcessLogSuccess);
  logs->addWidget(memProcessLogErrors);
  lists->addWidget(sgProcessList);
  lists->addWidget(sgProcessWarnings);
  lists->addWidget(logs);
  lists->setSizes({300, 120, 160});
  v->addWidget(lists, 1);

  SplitterT3 = NewPageSplitter(TAB3_process, "SplitterT3", pnlLeftT3, right);
}
