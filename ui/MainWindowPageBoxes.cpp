// Page 4 (boxes) of the main window.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>
#include <QAction>

#include "ui/HexView.h"
#include "ui/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowBuild.h"
#include "ui/MainWindowWidgets.h"

void TForm1::BuildPageAtoms() {
  NEW_CONTROL(pnlLeftT4, TPanel, TAB4_Atom);
  auto* lv = VBox(pnlLeftT4, 0, 2);
  NEW_CONTROL(pnlFileStringgridHOLDER4, TPanel, pnlLeftT4);
  VBox(pnlFileStringgridHOLDER4, 0, 0);
  NEW_CONTROL(btnBOOLPreviewTAB4, QToolButton, pnlLeftT4);
  SpeedButton(btnBOOLPreviewTAB4, QStringLiteral("Preview"), QStringLiteral("Show a preview of the current file"));
  btnBOOLPreviewTAB4->setCheckable(true);
  NEW_CONTROL(pnlVideoHOLDER4, TPanel, pnlLeftT4);
  VBox(pnlVideoHOLDER4, 0, 0);
  pnlVideoHOLDER4->setMinimumHeight(120);
  pnlVideoHOLDER4->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  NEW_CONTROL(pnlVideoControlsHolder4, TPanel, pnlLeftT4);
  VBox(pnlVideoControlsHolder4, 0, 0);
  pnlVideoControlsHolder4->setFixedHeight(36);
  NEW_CONTROL(pnlGenerelFineInfoHolder4, TPanel, pnlLeftT4);
  VBox(pnlGenerelFineInfoHolder4, 0, 0);
  lv->addWidget(pnlFileStringgridHOLDER4, 3);
  lv->addWidget(btnBOOLPreviewTAB4, 0, Qt::AlignLeft);
  lv->addWidget(pnlVideoHOLDER4, 2);
  lv->addWidget(pnlVideoControlsHolder4);
  lv->addWidget(pnlGenerelFineInfoHolder4, 1);

  auto* right = Named(new QSplitter(Qt::Horizontal, TAB4_Atom), "SplitterT4Right");

  // Box tree with its depth and search.
  NEW_CONTROL(pnlTreeMaster, TPanel, right);
  auto* tv = VBox(pnlTreeMaster, 0, 2);
  tv->addWidget(Named(new QLabel(QStringLiteral("Tree"), pnlTreeMaster), "lblTreeTitle"));
  auto* treeBar = new QHBoxLayout;
  treeBar->addWidget(Named(new QLabel(QStringLiteral("  Depth"), pnlTreeMaster), "lblTreeDepth"));
  NEW_CONTROL(spinTreeDepth, QSpinBox, pnlTreeMaster);
  spinTreeDepth->setRange(0, 8);
  spinTreeDepth->setValue(2);
  NEW_CONTROL(optcbAutoCollapseFreeAtom, QCheckBox, QStringLiteral("AutoCollapse Free Atom"), pnlTreeMaster);
  treeBar->addWidget(spinTreeDepth);
  treeBar->addWidget(optcbAutoCollapseFreeAtom);
  treeBar->addStretch(1);
  tv->addLayout(treeBar);
  NEW_CONTROL(TV, QTreeWidget, pnlTreeMaster);
  TV->setHeaderHidden(true);
  TV->setSelectionBehavior(QAbstractItemView::SelectRows);
  TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TV->setUniformRowHeights(true);
  TV->setIconSize(QSize(16, 16));
  tv->addWidget(TV, 3);
  tv->addWidget(Named(new QLabel(QStringLiteral("Search atom in all files"), pnlTreeMaster), "lblSearchAtom"));
  auto* search = new QHBoxLayout;
  NEW_CONTROL(edtSearchText, QLineEdit, pnlTreeMaster);
  edtSearchText->setPlaceholderText(QStringLiteral("Atom type to find.."));
  edtSearchText->setToolTip(QStringLiteral("Atom type to find.."));
  NEW_CONTROL(bntSearchCopyRightSymbol, QToolButton, pnlTreeMaster);
  SpeedButton(bntSearchCopyRightSymbol, QString::fromUtf8("\xC2\xA9"));
  NEW_CONTROL(btnGoSearch, QToolButton, pnlTreeMaster);
  SpeedButton(btnGoSearch, QStringLiteral("Go"));
  search->addWidget(edtSearchText, 1);
  search->addWidget(bntSearchCopyRightSymbol);
  search->addWidget(btnGoSearch);
  tv->addLayout(search);
  auto* searchOptions = new QHBoxLayout;
  NEW_CONTROL(cbMatchOnlyEnd, QCheckBox, QStringLiteral("Match only the end"), pnlTreeMaster);
  NEW_CONTROL(cbNOTMatch, QCheckBox, QStringLiteral("NOT"), pnlTreeMaster);
  searchOptions->addWidget(cbMatchOnlyEnd);
  searchOptions->addWidget(cbNOTMatch);
  searchOptions->addStretch(1);
  tv->addLayout(searchOptions);
  stgSearchResults = NewGrid("stgSearchResults", pnlTreeMaster);
  tv->addWidget(stgSearchResults, 1);

  // Box list, the box's own rows and the hex views.
  NEW_CONTROL(pnlAtomValues, TPanel, right);
  auto* av = VBox(pnlAtomValues, 0, 2);
  NEW_CONTROL(pnlAtomNotMuchAtomForJPG, TPanel, pnlAtomValues);
  auto* jp = HBox(pnlAtomNotMuchAtomForJPG, 4, 0);
  jp->addWidget(Named(new QLabel(QStringLiteral("For .jpg files there is no atom info to show..."),
                                 pnlAtomNotMuchAtomForJPG),
                      "lblNotMuchAtomForJPG"));
  pnlAtomNotMuchAtomForJPG->hide();
  av->addWidget(pnlAtomNotMuchAtomForJPG);
  NEW_CONTROL(Panel113, TPanel, pnlAtomValues);
  auto* p113 = VBox(Panel113, 0, 2);
  NEW_CONTROL(Panel114, TPanel, Panel113);
  auto* p114 = VBox(Panel114, 0, 0);
  p114->addWidget(Named(new QLabel(QStringLiteral("  Atom info as list"), Panel114), "lblAtomInfoList"));
  SGAtomInfoListT2 = NewGrid("SGAtomInfoListT2", Panel114);
  p114->addWidget(SGAtomInfoListT2);
  p113->addWidget(Panel114, 3);
  p113->addWidget(Named(new QLabel(QStringLiteral("Atom Values"), Panel113), "lblAtomValues"));
  SG_AtomSpecific = NewGrid("SG_AtomSpecific", Panel113);
  p113->addWidget(SG_AtomSpecific, 2);
  av->addWidget(Panel113, 3);
  auto* hexBar = new QHBoxLayout;
  hexBar->addWidget(Named(new QLabel(QStringLiteral("Hex Display"), pnlAtomValues), "lblHexDisplay"));
  NEW_CONTROL(cbShowOnlyTheAtom, QCheckBox, QStringLiteral("Only atom"), pnlAtomValues);
  cbShowOnlyTheAtom->setChecked(true);
  NEW_CONTROL(cbHexDecOffset, QCheckBox, QStringLiteral("Dec. offset"), pnlAtomValues);
  NEW_CONTROL(bntSelectionHexToClipboard, QToolButton, pnlAtomValues);
  SpeedButton(bntSelectionHexToClipboard, QStringLiteral(" Hex copy "), QStringLiteral("Only copies selection"));
  NEW_CONTROL(tbHexCopyTabbed, QToolButton, pnlAtomValues);
  NEW_CONTROL(bntSelectionTextToClipboard, QToolButton, pnlAtomValues);
  SpeedButton(bntSelectionTextToClipboard, QStringLiteral(" Text copy "), QStringLiteral("Only copies selection"));
  NEW_CONTROL(tbTextCopyTabbed, QToolButton, pnlAtomValues);
  for (QToolButton* t : {tbHexCopyTabbed, tbTextCopyTabbed}) {
    SpeedButton(t, QStringLiteral("T"), QStringLiteral("A tab between each byte. Handy for pasting in Excel.."));
    t->setCheckable(true);
    t->setChecked(true);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{cbShowOnlyTheAtom, cbHexDecOffset, bntSelectionHexToClipboard,
                                                    tbHexCopyTabbed, bntSelectionTextToClipboard, tbTextCopyTabbed})
    hexBar->addWidget(w);
  hexBar->addStretch(1);
  av->addLayout(hexBar);
  auto* hexMain = new THexView(pnlAtomValues);
  MPHex = Named(hexMain, "MPHex");
  MPHex->setMinimumHeight(120);
  av->addWidget(MPHex, 2);

  // Value interpretation of the bytes at the caret.
  NEW_CONTROL(pnlRightT4b, TPanel, right);
  auto* rb = VBox(pnlRightT4b, 0, 0);
  NEW_CONTROL(pnlInterpretedValues, TPanel, pnlRightT4b);
  auto* iv = VBox(pnlInterpretedValues, 0, 2);
  NEW_CONTROL(pnlBAR_InterpretValues, TPanel, pnlInterpretedValues);
  pnlBAR_InterpretValues->SetGradient(QColor(0x4A, 0x6F, 0x9C), QColor(0x2A, 0x48, 0x70));
  auto* ib = HBox(pnlBAR_InterpretValues, 2, 0);
  ib->addWidget(Named(new QLabel(QStringLiteral("Interpreted Values"), pnlBAR_InterpretValues),
                      "lblInterpretedcaplabel"));
  auto* offsetBar = new QHBoxLayout;
  offsetBar->addWidget(Named(new QLabel(QStringLiteral("Offset"), pnlInterpretedValues), "lblHexOffset"));
  NEW_CONTROL(edtHexOffset, QLineEdit, pnlInterpretedValues);
  edtHexOffset->setReadOnly(true);
  edtHexOffset->setMaximumWidth(90);
  offsetBar->addWidget(edtHexOffset);
  offsetBar->addStretch(1);
  auto* hexSub = new THexView(pnlInterpretedValues);
  MPHexSub = Named(hexSub, "MPHexSub");
  hexSub->SetBytesPerRow(8);
  hexSub->setEnabled(false);
  hexSub->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  hexSub->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  hexSub->setFixedSize(hexSub->sizeHint().width(), hexSub->fontMetrics().height() + 2 * hexSub->frameWidth() + 2);
  SGInterpretedValues = NewGrid("SGInterpretedValues", pnlInterpretedValues);
  SGInterpretedValues->setToolTip(QStringLiteral("LE: Little Endian, BE: Big Endian"));
  iv->addWidget(pnlBAR_InterpretValues);
  iv->addLayout(offsetBar);
  iv->addWidget(MPHexSub, 0, Qt::AlignLeft);
  iv->addWidget(SGInterpretedValues);
  iv->addStretch(1);
  rb->addWidget(pnlInterpretedValues);
  pnlRightT4b->setMinimumWidth(160);

  right->addWidget(pnlTreeMaster);
  right->addWidget(pnlAtomValues);
  right->addWidget(pnlRightT4b);
  right->setSizes({260, 460, 380});
  SplitterT4 = NewPageSplitter(TAB4_Atom, "SplitterT4", pnlLeftT4, right);
  SetUpAtomGrids();
  ConnectAtomHandlers();
}
