// Page 4 (boxes) of the main window.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeWidget>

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
  auto* treeBar = new QHBoxLayout;
  treeBar->addWidget(Named(new QLabel(QStringLiteral("Depth"), pnlTreeMaster), "lblTreeDepth"));
  NEW_CONTROL(spinTreeDepth, QSpinBox, pnlTreeMaster);
  spinTreeDepth->setRange(0, 20);
  spinTreeDepth->setValue(2);
  NEW_CONTROL(optcbAutoCollapseFreeAtom, QCheckBox, QStringLiteral("AutoCollapse Free Atom"), pnlTreeMaster);
  treeBar->addWidget(spinTreeDepth);
  treeBar->addWidget(optcbAutoCollapseFreeAtom);
  treeBar->addStretch(1);
  tv->addLayout(treeBar);
  NEW_CONTROL(TV, QTreeWidget, pnlTreeMaster);
  TV->setHeaderHidden(true);
  tv->addWidget(TV, 3);
  auto* search = new QHBoxLayout;
  NEW_CONTROL(edtSearchText, QLineEdit, pnlTreeMaster);
  edtSearchText->setPlaceholderText(QStringLiteral("Search"));
  NEW_CONTROL(btnGoSearch, QToolButton, pnlTreeMaster);
  SpeedButton(btnGoSearch, QStringLiteral("Search"));
  NEW_CONTROL(cbNOTMatch, QCheckBox, QStringLiteral("NOT"), pnlTreeMaster);
  NEW_CONTROL(cbMatchOnlyEnd, QCheckBox, QStringLiteral("End only"), pnlTreeMaster);
  search->addWidget(edtSearchText, 1);
  search->addWidget(btnGoSearch);
  search->addWidget(cbNOTMatch);
  search->addWidget(cbMatchOnlyEnd);
  tv->addLayout(search);
  stgSearchResults = NewGrid("stgSearchResults", pnlTreeMaster);
  tv->addWidget(stgSearchResults, 1);

  // Box list, the box's own rows and the hex views.
  NEW_CONTROL(pnlAtomValues, TPanel, right);
  auto* av = VBox(pnlAtomValues, 0, 2);
  NEW_CONTROL(pnlAtomNotMuchAtomForJPG, TPanel, pnlAtomValues);
  auto* jp = HBox(pnlAtomNotMuchAtomForJPG, 4, 0);
  jp->addWidget(Named(new QLabel(QStringLiteral("A photo has no boxes to show."), pnlAtomNotMuchAtomForJPG),
                      "lblNotMuchAtomForJPG"));
  pnlAtomNotMuchAtomForJPG->hide();
  av->addWidget(pnlAtomNotMuchAtomForJPG);
  NEW_CONTROL(Panel113, TPanel, pnlAtomValues);
  auto* p113 = VBox(Panel113, 0, 2);
  NEW_CONTROL(Panel114, TPanel, Panel113);
  auto* p114 = VBox(Panel114, 0, 0);
  SGAtomInfoListT2 = NewGrid("SGAtomInfoListT2", Panel114);
  p114->addWidget(SGAtomInfoListT2);
  SG_AtomSpecific = NewGrid("SG_AtomSpecific", Panel113);
  p113->addWidget(Panel114);
  p113->addWidget(SG_AtomSpecific, 1);
  av->addWidget(Panel113, 3);
  auto* hexBar = new QHBoxLayout;
  NEW_CONTROL(cbHexDecOffset, QCheckBox, QStringLiteral("Hex offset"), pnlAtomValues);
  NEW_CONTROL(tbTextCopyTabbed, QToolButton, pnlAtomValues);
  SpeedButton(tbTextCopyTabbed, QStringLiteral("Text tabbed"));
  NEW_CONTROL(tbHexCopyTabbed, QToolButton, pnlAtomValues);
  SpeedButton(tbHexCopyTabbed, QStringLiteral("Hex tabbed"));
  NEW_CONTROL(bntSelectionTextToClipboard, QToolButton, pnlAtomValues);
  SpeedButton(bntSelectionTextToClipboard, QStringLiteral("Copy text"));
  NEW_CONTROL(bntSelectionHexToClipboard, QToolButton, pnlAtomValues);
  SpeedButton(bntSelectionHexToClipboard, QStringLiteral("Copy hex"));
  for (QWidget* w : std::initializer_list<QWidget*>{cbHexDecOffset, tbTextCopyTabbed, tbHexCopyTabbed,
                                                    bntSelectionTextToClipboard, bntSelectionHexToClipboard})
    hexBar->addWidget(w);
  hexBar->addStretch(1);
  av->addLayout(hexBar);
  // The hex views are placeholders here; the hex view widget takes their place.
  NEW_CONTROL(MPHex, QFrame, pnlAtomValues);
  static_cast<QFrame*>(MPHex)->setFrameShape(QFrame::StyledPanel);
  MPHex->setMinimumHeight(120);
  NEW_CONTROL(MPHexSub, QFrame, pnlAtomValues);
  static_cast<QFrame*>(MPHexSub)->setFrameShape(QFrame::StyledPanel);
  MPHexSub->setMinimumHeight(60);
  av->addWidget(MPHex, 2);
  av->addWidget(MPHexSub, 1);

  // Value interpretation of the hex selection.
  NEW_CONTROL(pnlRightT4b, TPanel, right);
  auto* rb = VBox(pnlRightT4b, 0, 0);
  NEW_CONTROL(pnlInterpretedValues, TPanel, pnlRightT4b);
  auto* iv = VBox(pnlInterpretedValues, 0, 0);
  NEW_CONTROL(pnlBAR_InterpretValues, TPanel, pnlInterpretedValues);
  pnlBAR_InterpretValues->SetGradient(QColor(0x4A, 0x6F, 0x9C), QColor(0x2A, 0x48, 0x70));
  auto* ib = HBox(pnlBAR_InterpretValues, 2, 0);
  ib->addWidget(Named(new QLabel(QStringLiteral("Interpreted"), pnlBAR_InterpretValues), "lblInterpretedcaplabel"));
  SGInterpretedValues = NewGrid("SGInterpretedValues", pnlInterpretedValues);
  iv->addWidget(pnlBAR_InterpretValues);
  iv->addWidget(SGInterpretedValues, 1);
  rb->addWidget(pnlInterpretedValues);
  pnlRightT4b->setMinimumWidth(160);

  right->addWidget(pnlTreeMaster);
  right->addWidget(pnlAtomValues);
  right->addWidget(pnlRightT4b);
  right->setSizes({260, 460, 180});
  SplitterT4 = NewPageSplitter(TAB4_Atom, "SplitterT4", pnlLeftT4, right);
}
