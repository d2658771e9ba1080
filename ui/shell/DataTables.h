#pragma once
// TDataTables: the window's data tables and their files. It owns the grids of
// the tables no page shows (the Nikon tags SGTags with the cell view
// edtTagCell in Panel12, the metadata keys sgAvailableMetaItems, the main
// grid's column table sgMainGridConfig; all in SplitterTables on the parked
// page, with the column chooser's hidden second trigger Button1) and does
// the file work of every table: loaded from the configuration folder where a
// file is there, else from the built-in copies; the location presets backed
// up at start; the shift and location presets (the dates' and locations'
// pages' grids) saved when they change, but never over a refused file that
// could not be kept beside; the built-in metadata-key table written out
// ("Dump").
#include <QSet>
#include <QWidget>

#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class TPanel;
class TStringGrid;

class TDataTables : public QWidget {
  Q_OBJECT

 public:
  // What the tables ask of the window.
  class THost {
   public:
    virtual ~THost() = default;
    virtual QString ConfigFolder() = 0;  // with a trailing '/', or empty
    virtual void ShowMessageLine(const QString& text, int level, bool flash) = 0;
    // A table whose file cannot be read ends the program (after its message).
    virtual void RequestTerminate() = 0;
  };

  TDataTables(std::unique_ptr<THost> host, QWidget* parent);
  ~TDataTables() override;

  // The loads at start-up; the preset tables are the pages' grids.
  void LoadGeotagPresets(TStringGrid* presets);  // backed up when from a file
  void LoadNikonTags();
  void LoadMetadataKeys();
  void LoadDeltaTPresets(TStringGrid* presets);
  void LoadMainGridColumns();
  void SaveDeltaTPresets(const TStringGrid& presets);
  void SaveGeotagPresets(const TStringGrid& presets);
  bool BackupGeotagPresets();
  // Writes the metadata-key table into the configuration folder, never over a file there.
  void DumpMetadataKeys();

  // Name of a Nikon NCTG tag from the Nikon-tag table; the number text when not there.
  std::string NikonTagName(const std::string& family, const std::string& number) const;
  const TStringGrid& MetadataKeys() const { return *FMetadataKeys; }
  TStringGrid* MainGridColumns() const { return FMainGridColumns; }

 private:
  void Build();
  bool LoadTableFile(TStringGrid* grid, const QString& fileName, const char* resource,
                     bool (*fits)(const TStringGrid&), bool endsProgramWhenUnreadable,
                     const QString& unreadableMessage, bool* fromFile);
  void ShowTagCell(int column, int row);

  std::unique_ptr<THost> FHost;
  TPanel* FNikonTagsPanel = nullptr;          // Panel12
  QLineEdit* FTagCell = nullptr;              // edtTagCell
  TStringGrid* FNikonTags = nullptr;          // SGTags
  TStringGrid* FMetadataKeys = nullptr;       // sgAvailableMetaItems
  TStringGrid* FMainGridColumns = nullptr;    // sgMainGridConfig
  QPushButton* FColumnChooserButton = nullptr;  // Button1
  // Table files refused at start that could not be kept beside (one that
  // cannot be read cannot be copied either): never saved over.
  QSet<QString> FHeldFiles;
};
