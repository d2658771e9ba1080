// Pages 6 to 8 (parked controls, the data-table grids), the special-options
// panel with the write options, the floating debug-log window and the column
// chooser window.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>

#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/widgets/MainWindowBuild.h"
#include "ui/widgets/MainWindowWidgets.h"

#define OPTION_BOX(member, caption, parent) NEW_CONTROL(member, #member, QCheckBox, QStringLiteral(caption), parent)

void TForm1::BuildPageParking() {
  // Page 6: the holders that park the shared controls, the special options
  // and the grids of the data tables.
  NEW_CONTROL(pnlLeftT6, "pnlLeftT6", TPanel, TAB6_Stuff);
  auto* lv = VBox(pnlLeftT6, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER6, "pnlFileStringgridHOLDER6", TPanel, pnlLeftT6);
  VBox(pnlFileStringgridHOLDER6, 0, 0);
  NEW_CONTROL(pnlVideoHOLDER_PARK, "pnlVideoHOLDER_PARK", TPanel, pnlLeftT6);
  VBox(pnlVideoHOLDER_PARK, 0, 0);
  NEW_CONTROL(pnlVideoControlsHolder6_PARK, "pnlVideoControlsHolder6_PARK", TPanel, pnlLeftT6);
  VBox(pnlVideoControlsHolder6_PARK, 0, 0);
  lv->addWidget(pnlFileStringgridHOLDER6, 2);
  lv->addWidget(pnlVideoHOLDER_PARK, 1);
  lv->addWidget(pnlVideoControlsHolder6_PARK);

  auto* right = Named(new QWidget(TAB6_Stuff), "pnlRightT6");
  auto* rv = VBox(right, 0, 2);
  NEW_CONTROL(pnlSpecialOptions, "pnlSpecialOptions", TPanel, right);
  BuildSpecialOptions(pnlSpecialOptions);
  rv->addWidget(pnlSpecialOptions);

  auto* tables = Named(new QSplitter(Qt::Horizontal, right), "SplitterTables");
  NEW_CONTROL(Panel12, "Panel12", TPanel, tables);
  auto* p12 = VBox(Panel12, 0, 2);
  NEW_CONTROL(edtTagCell, "edtTagCell", QLineEdit, Panel12);
  edtTagCell->setReadOnly(true);
  SGTags = NewGrid("SGTags", Panel12);
  p12->addWidget(edtTagCell);
  p12->addWidget(SGTags, 1);
  auto* available = Named(new TPanel(tables), "pnlAvailableMetaItemsHolder");
  auto* pa = VBox(available, 0, 2);
  sgAvailableMetaItems = NewGrid("sgAvailableMetaItems", available);
  pa->addWidget(sgAvailableMetaItems);
  auto* columns = Named(new TPanel(tables), "pnlMainGridConfigHolder");
  auto* pc = VBox(columns, 0, 2);
  sgMainGridConfig = NewGrid("sgMainGridConfig", columns);
  pc->addWidget(Named(new QLabel(QStringLiteral("Main grid columns"), columns), "lblMainGridConfig"));
  pc->addWidget(sgMainGridConfig, 1);
  tables->addWidget(Panel12);
  tables->addWidget(available);
  tables->addWidget(columns);
  rv->addWidget(tables, 1);

  // The metadata page's parked controls.
  rv->addWidget(FMetadataPage->ParkingPanel());
  // The second trigger of the column chooser, hidden as the menu entry is.
  NEW_CONTROL(Button1, "Button1", QPushButton, QStringLiteral("Column visibilities"), right);
  Button1->hide();
  rv->addWidget(Button1);
  SplitterT6 = NewPageSplitter(TAB6_Stuff, "SplitterT6", pnlLeftT6, right);

  // Page 7 holds only its left panel (its width is kept in the layout file).
  NEW_CONTROL(pnlLeftT7, "pnlLeftT7", TPanel, TAB7_Stuff2);
  SplitterT7 = NewPageSplitter(TAB7_Stuff2, "SplitterT7", pnlLeftT7, Named(new QWidget(TAB7_Stuff2), "pnlRightT7"));
  VBox(TabSheet1, 0, 0);
}

void TForm1::BuildSpecialOptions(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(4, 4, 4, 4);
  auto group = [parent](const char* name, const QString& title) {
    auto* g = Named(new QGroupBox(title, parent), name);
    VBox(g, 4, 2);
    return g;
  };
  QGroupBox* general = group("grpGeneral", QStringLiteral("General"));
  OPTION_BOX(optcbOverWriteExistingFiles, "Overwrite existing files", general);
  OPTION_BOX(optcbDontShowProcessFinishedDialog, "Don't show process finished dialog.", general);
  OPTION_BOX(optcbAutoOpenProcessedFiles, "Open processed files", general);
  OPTION_BOX(optcbRemoveSourceFiles, "Also remove sources (not from disk)", general);
  for (QWidget* w : std::initializer_list<QWidget*>{optcbOverWriteExistingFiles, optcbDontShowProcessFinishedDialog,
                                                    optcbAutoOpenProcessedFiles, optcbRemoveSourceFiles})
    general->layout()->addWidget(w);

  QGroupBox* headers = group("grpHeaders", QStringLiteral("For MVHD, TKHD and MDHD:"));
  OPTION_BOX(optcbWriteZeroInMVHDAndOtherHeaders, "Write Zero in MVHD and other headers", headers);
  OPTION_BOX(optcbDontChangeMvhdTkhdMdHd, "Don't change anything in these headers", headers);
  headers->layout()->addWidget(optcbWriteZeroInMVHDAndOtherHeaders);
  headers->layout()->addWidget(optcbDontChangeMvhdTkhdMdHd);

  QGroupBox* udta = group("grpUdta", QStringLiteral("For UDTA:"));
  OPTION_BOX(optcbDontWriteUDTABox, "Don't write a UDTA box", udta);
  OPTION_BOX(optcbUDTARemoveLocationIfPresent, "Remove location data if present", udta);
  OPTION_BOX(optcbDontWriteMETA1BoxInsideUDTA, "Don't write a META1 box inside UDTA", udta);
  OPTION_BOX(optcbDontWriteXtraBoxInsideUDTA, "Don't write an Xtra box inside UDTA", udta);
  for (QWidget* w : std::initializer_list<QWidget*>{optcbDontWriteUDTABox, optcbUDTARemoveLocationIfPresent,
                                                    optcbDontWriteMETA1BoxInsideUDTA, optcbDontWriteXtraBoxInsideUDTA})
    udta->layout()->addWidget(w);

  QGroupBox* meta = group("grpMeta", QStringLiteral("For META:"));
  OPTION_BOX(optcbDontWriteMETABox, "Don't write a META box", meta);
  OPTION_BOX(optcbMETARemoveLocationIfPresent, "Remove location data if present", meta);
  meta->layout()->addWidget(optcbDontWriteMETABox);
  meta->layout()->addWidget(optcbMETARemoveLocationIfPresent);

  QGroupBox* fs = group("grpFileSystem", QStringLiteral("For File System times:"));
  OPTION_BOX(optcbDontChangeFileSystemTime, "Don't change Filesystem time", fs);
  fs->layout()->addWidget(optcbDontChangeFileSystemTime);

  QGroupBox* overall = group("grpTimeOverall", QStringLiteral("Time overall:"));
  OPTION_BOX(optcbDontWriteTimeAnyWhere, "Dont't write time anywhere, only system filetime change", overall);
  overall->layout()->addWidget(optcbDontWriteTimeAnyWhere);

  grid->addWidget(general, 0, 0);
  grid->addWidget(headers, 0, 1);
  grid->addWidget(udta, 0, 2);
  grid->addWidget(meta, 1, 0);
  grid->addWidget(fs, 1, 1);
  grid->addWidget(overall, 1, 2);

  NEW_CONTROL(cySpecialOptionsModal, "cySpecialOptionsModal", QDialog, this);
  cySpecialOptionsModal->setWindowTitle(QStringLiteral("Special Options"));
  VBox(cySpecialOptionsModal, 4, 4);
}

void TForm1::BuildDebugLogWindow() {
  NEW_CONTROL(cyFlyingDebugLog, "cyFlyingDebugLog", QWidget, this, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  cyFlyingDebugLog->setWindowTitle(QStringLiteral("Veltrano debug log"));
  cyFlyingDebugLog->resize(520, 360);
  auto* outer = VBox(cyFlyingDebugLog, 0, 0);
  NEW_CONTROL(pnlDebugLog, "pnlDebugLog", TPanel, cyFlyingDebugLog);
  auto* v = VBox(pnlDebugLog, 2, 2);
  NEW_CONTROL(DebugLogTreeView, "DebugLogTreeView", QTreeWidget, pnlDebugLog);
  DebugLogTreeView->setColumnCount(2);
  DebugLogTreeView->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Text")});
  DebugLogTreeView->setRootIsDecorated(false);
  DebugLogTreeView->setUniformRowHeights(true);
  NEW_CONTROL(btnDebugLogClear, "btnDebugLogClear", QPushButton, QStringLiteral("Clear"), pnlDebugLog);
  v->addWidget(DebugLogTreeView, 1);
  v->addWidget(btnDebugLogClear, 0, Qt::AlignLeft);
  outer->addWidget(pnlDebugLog);
  cyFlyingDebugLog->installEventFilter(this);  // its close
  DebugLogTreeView->viewport()->installEventFilter(this);  // mouse releases over the tree
}

void TForm1::BuildColumnOptionsWindow() {
  // The chooser of visible columns: kept, but its triggers stay hidden.
  NEW_CONTROL(frmColumnOptions, "frmColumnOptions", QDialog, this);
  frmColumnOptions->setWindowTitle(QStringLiteral("Select visible columns"));
  NEW_CONTROL(clbColumnVisibility, "clbColumnVisibility", QListWidget, frmColumnOptions);
  VBox(frmColumnOptions, 4, 4)->addWidget(clbColumnVisibility);
}
