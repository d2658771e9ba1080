#pragma once
// The boxes page (tab "Atoms"): the box tree of the current video file, the
// same boxes as a sortable list, the decoded rows of the selected box, its
// raw bytes in a hex view with the value interpretation at the caret, and
// the search for a box type or path over all loaded files.
//
// The page owns its widgets (object names as the settings and tests know
// them), builds them and handles their events. It only reads the file model.
// The window tells it which file to show (ShowAtomTab) and, through its
// FileListChanged signal, when the list changes under it; the page asks the
// window only through THost.
//   BoxesPage.cpp       building, tree, list, box rows, search, sorting
//   BoxesPageBytes.cpp  raw bytes, value interpretation, copies of the selection
//   BoxInspectorLogic.h the page's texts, without widgets
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ui/FileViewHost.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QToolButton;
class QTableView;
class TBoxListModel;
class TBoxTreeModel;
class TBoxTreeView;
class THexView;
class TMP4File;
class TMP4List;
class TPanel;
class TStringGrid;

class TBoxesPage : public QWidget {
  Q_OBJECT

 public:
  // What the page asks of the window, besides what every file view asks (TFileViewHost).
  class THost : public TFileViewHost {
   public:
    // Makes the file of that id current, as a click on its row in a file grid
    // does (nothing when it is current already).
    virtual void MakeFileCurrent(int32_t id) = 0;
    // A key released on the search results, which are a file grid too
    // (Delete removes the files of the selected rows, Ctrl+A selects all).
    virtual void FileGridKeyUp(TStringGrid* grid, int key, Qt::KeyboardModifiers modifiers) = 0;
  };

  TBoxesPage(std::unique_ptr<THost> host, QWidget* parent);

  // Fills the page for a file: the boxes of a video, the photo note for a
  // photo, nothing for no file.
  void ShowAtomTab(TMP4File* file);
  // Drops the tree and everything that points into the shown file's boxes.
  void ClearAtomTree();
  void ClearAtomTab();
  // The search results after files left the list and the rest were
  // numbered anew (old number -> new number): the rows of the files that
  // left go, the others take their file's new number.
  void FollowRenumberedFiles(const std::map<int32_t, int32_t>& newIDs);
  // Makes box `index` the selected one in list and tree and shows its bytes and rows.
  void SelectAtom(int64_t index);
  void FillAtomList(TMP4File& file);
  void BuildAtomTree(TMP4File& file);
  void ExpandTreeToDepth(int depth);
  void SizeInterpretationGrid();
  void ApplyFontSize(int pointSize);  // the hex view and the box list (the string grids follow the window)
  // The tree panel as a picture on the clipboard (the window's "Copy Treeview" action).
  void actCopyTreeviewExecute();
  // A click on a title of one of the page's sortable grids (or any string
  // grid whose title items carry column tags): sorts by that column,
  // turning the order on a second click of the same column.
  void SortGridByTitleClick(TStringGrid* grid, int col);
  // The boxes the tree holds nodes for (0 after a clear).
  size_t ShownBoxCount() const;
  const TMP4File* ShownFile() const { return FFile; }
  // The height the user gave the box list (kept in the window's layout file).
  int ListHeight() const;
  void SetListHeight(int height);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void SetUpAtomGrids();
  void ConnectAtomHandlers();
  void FillAtomSpecificGrid(size_t index, TMP4File& file);
  void ShowAtomBytes(size_t index, TMP4File& file);
  void TVSelectionChanged();
  void SGAtomInfoListT2AfterSelection();
  void SGAtomInfoListT2TitleClick(int col);
  // The list index of the box whose OriginalIndex is `index`; -1 for none.
  int64_t BoxOfOriginalIndex(int64_t index) const;
  void spinTreeDepthChange();
  void btnGoSearchClickv2();
  void edtSearchTextKeyUp(int key);
  void bntCopyRightSymbolClick();
  void stgSearchResultsClick(int row);
  void cbHexDecOffsetClick();
  void cbShowOnlyTheAtomChange();
  void MPHexSelectionChanged();
  void InterpretHexSelection(const unsigned char* buffer32, int count);
  void bntSelectionHexToClipboardClick();
  void bntSelectionTextToClipboardClick();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void GiveTheValuesTheirWidth();

  std::unique_ptr<THost> FHost;
  TMP4File* FFile = nullptr;  // the file shown; null after a clear
  TBoxListModel* FListModel = nullptr;  // the rows of SGAtomInfoListT2
  TBoxTreeModel* FTreeModel = nullptr;  // the nodes of TV
  bool FSelectingAtom = false;
  int FPendingListHeight = 0;  // set before the page was first shown

  TPanel *pnlTreeMaster = nullptr, *pnlAtomValues = nullptr, *Panel113 = nullptr, *Panel114 = nullptr,
         *pnlAtomNotMuchAtomForJPG = nullptr, *pnlRightT4b = nullptr, *pnlInterpretedValues = nullptr,
         *pnlBAR_InterpretValues = nullptr, *pnlHexDisplay = nullptr;
  QSplitter* SplitterT4Right = nullptr;     // the tree beside the rest
  QSplitter* SplitterAtomValues = nullptr;  // list, box rows, hex view, interpretation
  TBoxTreeView* TV = nullptr;
  QSpinBox* spinTreeDepth = nullptr;
  QCheckBox *optcbAutoCollapseFreeAtom = nullptr, *cbHexDecOffset = nullptr, *cbNOTMatch = nullptr,
            *cbMatchOnlyEnd = nullptr;
  QCheckBox* cbShowOnlyTheAtom = nullptr;  // "Only atom"
  QTableView* SGAtomInfoListT2 = nullptr;
  TStringGrid *SG_AtomSpecific = nullptr, *SGInterpretedValues = nullptr,
              *stgSearchResults = nullptr;
  THexView *MPHex = nullptr, *MPHexSub = nullptr;
  QLineEdit* edtSearchText = nullptr;
  QLineEdit* edtHexOffset = nullptr;  // the caret's position in the loaded bytes
  QToolButton *btnGoSearch = nullptr, *tbTextCopyTabbed = nullptr, *tbHexCopyTabbed = nullptr,
              *bntSelectionTextToClipboard = nullptr, *bntSelectionHexToClipboard = nullptr;
  QToolButton* bntSearchCopyRightSymbol = nullptr;  // appends the copyright sign to the search text
};
