#pragma once
// The metadata page (tab "Meta data"): the four item lists of a video
// (\moov\meta, \moov\udta\meta, \moov\udta, \moov\udta\Xtra) with their key
// lists and the planned additions, or a photo's location; the banners that
// say the file was just written; the buttons that fill every list, copy the
// copyright sign and dump the key table.
//
// The page owns its widgets (object names as the settings and tests know
// them), builds them and handles their events. Every change goes into the
// current file's edited lists; the lists as read stay untouched. The window
// tells it which file to show (ShowMetadataTab) and, through its
// CurrentFileChanged signal, which file is current; the page asks the window
// only through THost.
//   MetadataPage.cpp          building, the saved banners, the halves of the lists
//   MetadataEditor.cpp        filling the lists, adding, editing and deleting items
//   MetadataKeyLists.cpp      the key lists from the metadata-key table and its check
//   MetadataEditorLogic.h     the editor's rules, without widgets
//   ../MetaItemTextLogic.h    the items' value texts (the box inspector's too)
//   MetadataKeyTableLogic.h   the key table's rules, without widgets
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

#include "ui/FileViewHost.h"

class QCheckBox;
class QComboBox;
class QSplitter;
class QToolButton;
class TMP4File;
class TPanel;
class TStringGrid;
struct TWriteOptions;

class TMetadataPage : public QWidget {
  Q_OBJECT

 public:
  // What the page asks of the window, besides what every file view asks (TFileViewHost).
  class THost : public TFileViewHost {
   public:
    // The metadata-key table as read at start (the rows of METADATAKEYS.tab).
    virtual const TStringGrid& MetadataKeyTable() = 0;
    // "Dump": the key table saved as an editable file in the configuration folder.
    virtual void DumpMetadataKeyTable() = 0;
    // The options a copy is written with (the planned additions follow them).
    virtual TWriteOptions WriteOptions() = 0;
    virtual QString ConfigFolder() = 0;  // with a trailing '/', or empty
    virtual bool OpenInTextEditor(const QString& fileName) = 0;
    virtual void EndProgram() = 0;  // asks the program to end
  };

  TMetadataPage(std::unique_ptr<THost> host, QWidget* parent);
  ~TMetadataPage() override;

  // Makes `file` the page's file and fills the lists for it (nothing for no file).
  void ShowMetadataTab(TMP4File* file);
  // Refills the lists for the page's file (after its items or the hex option changed).
  void FillMetadataTab();
  // The item lists down to their titles, the planned additions empty, no "just written" banner.
  void ClearMetadataGrids();
  // Follows the window's current file without filling (CurrentFileChanged).
  void FollowCurrentFile(TMP4File* file) { FFile = file; }
  // Builds the four key lists after checking the key table; a faulty table ends the program.
  void BuildMetaKeyCombos();
  // The panel that holds the page's parked lists and the panel of the kind of
  // file not shown; the window keeps it on its page of parked controls.
  TPanel* ParkingPanel() const;

 private:
  void BuildControls();
  void BuildParkingPanel();
  void ConnectHandlers();
  // The lists split into halves both ways.
  void SplitListsInHalves();
  // The "file was just written" banners, for the shown file.
  void ShowSavedInfoBanner(const TMP4File& file);
  void ShowMetaPanel(TPanel* shown, TPanel* parked);
  // One item list (MetaEditor::TSection) with its planned additions.
  void FillSection(int section);
  void FillItemGrid(int section);
  void FillExifGrid();
  void AddSectionItem(int section, int entry, bool force);
  void SectionItemsSelect(int section);
  void btnFillAllMetaVariablesClick();
  void SectionSelectCell(int section, int col, int row);
  void SectionEditingDone(int section);
  void SectionKeyUp(int section, int key);
  // A value still being typed goes into the page's file before its lists are filled anew.
  void CommitOpenEditors();
  TStringGrid* SectionGrid(int section) const;
  QComboBox* SectionCombo(int section) const;
  // False (after the dialog, "errorstory.txt", the text editor and the end request) on a faulty row.
  bool ValidateMetaKeyTable();
  void optcbUseExtendedTagListClick();

  // Roles of a key-list entry's three numbers: its TYPE, its EXTENDED flag and its key-table row.
  static constexpr int kTypeRole = Qt::UserRole, kExtendedRole = Qt::UserRole + 1, kRowRole = Qt::UserRole + 2;

  std::unique_ptr<THost> FHost;
  TMP4File* FFile = nullptr;  // the window's current file; null when none

  TPanel *pnlRightT2_HOLDER = nullptr, *pnlRightT2_FillMeta = nullptr, *pnlRightT2_FillEXIF = nullptr;
  QPointer<TPanel> ParkingpnlRightT2;  // on the window's page of parked controls, which may go first
  // The "file was just written" banners over the four video lists.
  TPanel *FMeta2SavedBanner = nullptr, *FMeta1SavedBanner = nullptr, *FUdtaSavedBanner = nullptr,
         *FXtraSavedBanner = nullptr;
  QSplitter* SplitterListRows = nullptr;    // the upper row of lists above the lower
  QSplitter* SplitterUpperLists = nullptr;  // \moov\meta beside \moov\udta\meta
  QSplitter* SplitterLowerLists = nullptr;  // \moov\udta beside \moov\udta\Xtra
  TStringGrid *sgMD_Meta1 = nullptr, *sgMD_Meta2 = nullptr, *sgMD_UDTA = nullptr, *sgMD_Xtra = nullptr,
              *sgMD_EXIF = nullptr, *sgMD_Meta2_addit = nullptr, *sgMD_udta_addit = nullptr,
              *sgMD_EXIF_addit = nullptr;
  QComboBox *cboxMeta1Items = nullptr, *cboxMeta2Items = nullptr, *cboxUdtaItems = nullptr,
            *cboxXtraItems = nullptr;
  // The photo panel's key lists, parked and never filled.
  QComboBox *cboxMeta1Items1 = nullptr, *cboxMeta2Items1 = nullptr, *cboxUdtaItems1 = nullptr,
            *cboxXtraItems1 = nullptr;
  QToolButton *btnFillMetaVariables = nullptr, *btnExternaliseItemlist = nullptr;
  QToolButton* btnCopyrightSign = nullptr;  // the copyright sign to the clipboard
  QCheckBox *optcbUseExtendedTagList = nullptr, *optcbAllowDuplicateKeysInMeta = nullptr;
};
