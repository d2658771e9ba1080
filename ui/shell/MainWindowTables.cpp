// The five data tables: loaded from the configuration folder where a file is
// there, else from the built-in copies; the location presets are backed up at
// start; the shift and location presets are saved when they change; the
// built-in metadata-key table can be written out ("Dump").
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include "resources/EmbeddedResources.h"
#include "ui/shell/Dialogs.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/locations/LocationsPage.h"
#include "ui/dates/DatesPage.h"
#include "ui/shell/MainWindowFolders.h"
#include "ui/metadata/MetadataKeyTableLogic.h"

namespace {

bool IsInt(const QString& s) {
  bool ok = false;
  s.trimmed().toInt(&ok);
  return ok;
}

bool IsNumber(const QString& s) {
  bool ok = false;
  s.trimmed().toDouble(&ok);  // "." as decimal point, whatever the locale
  return ok;
}

bool IsFlag(const QString& s) { return s == QLatin1String("0") || s == QLatin1String("1"); }

// What each table must hold to be used.
bool FitsGeotagPresets(const TStringGrid& g) { return g.RowCount() >= 1 && g.ColCount() >= 2; }
bool FitsNikonTags(const TStringGrid& g) { return g.RowCount() >= 3 && g.ColCount() >= 3; }
bool FitsMetadataKeys(const TStringGrid& g) { return g.RowCount() >= 3 && g.ColCount() >= 5; }

bool FitsDeltaTPresets(const TStringGrid& g) {
  if (g.RowCount() < 1 || g.ColCount() < 6) return false;
  for (int r = 1; r < g.RowCount(); ++r)
    if (!IsInt(g.Cells(3, r)) || !IsNumber(g.Cells(4, r)) || !IsNumber(g.Cells(5, r))) return false;
  return true;
}

// Three title rows, then one row per main-grid column with integer cells 0,
// 4 and 5 and a "0"/"1" flag in each of the four cells of views 0 to 8.
bool FitsMainGridColumns(const TStringGrid& g) {
  constexpr int kViews = 9, kFirstFlag = 6, kPerView = 5;
  if (g.RowCount() < 4 || g.ColCount() < kFirstFlag + kPerView * (kViews - 1) + 4) return false;
  for (int r = 3; r < g.RowCount(); ++r) {
    if (!IsInt(g.Cells(0, r)) || !IsInt(g.Cells(4, r)) || !IsInt(g.Cells(5, r))) return false;
    for (int v = 0; v < kViews; ++v)
      for (int i = 0; i < 4; ++i)
        if (!IsFlag(g.Cells(kFirstFlag + kPerView * v + i, r).trimmed())) return false;
  }
  return true;
}

void LoadBuiltIn(TStringGrid* grid, const char* resource) {
  if (auto bytes = EmbeddedResources::Find(std::string("tables/") + resource))
    grid->LoadFromTableBytes(*bytes);
  else
    grid->Clear();
}

// A table file the program refused would be replaced by the next save of
// its table (a new preset, say), and every row in it lost: it is kept
// beside as NAME.refused first. Returns the words for the message line.
QString KeepRefusedTable(const QString& path, const QString& fileName) {
  const QString kept = path + QStringLiteral(".refused");
  QFile::remove(kept);
  if (!QFile::copy(path, kept)) return {};
  return QStringLiteral(" It was kept as ") + fileName + QStringLiteral(".refused.");
}

}  // namespace

// Loads one table into its grid. A file in the configuration folder wins;
// one that cannot be read, or that does not hold the table it should, is
// reported on the message line and the built-in table is used instead, except
// for the tables whose unreadable file ends the program with its own message.
bool TForm1::LoadTableFile(TStringGrid* grid, const QString& fileName, const char* resource,
                           bool (*fits)(const TStringGrid&), bool endsProgramWhenUnreadable,
                           const QString& unreadableMessage, bool* fromFile) {
  *fromFile = false;
  const QString path = FConfigFolder.isEmpty() ? QString() : FConfigFolder + fileName;
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    std::string error;
    if (grid->LoadFromTable(path.toStdString(), &error)) {
      if (fits(*grid)) {
        *fromFile = true;
        return true;
      }
      ShowMessageLine(QStringLiteral("The file ") + fileName +
                          QStringLiteral(" does not hold the table it should. Using the built-in table.") +
                          KeepRefusedTable(path, fileName),
                      0, true);
    } else if (endsProgramWhenUnreadable) {
      Dialogs::ShowMessage(this, unreadableMessage);
      RequestTerminate();
    } else {
      ShowMessageLine(QStringLiteral("The file ") + fileName +
                          QStringLiteral(" could not be read. Using the built-in table.") +
                          KeepRefusedTable(path, fileName),
                      0, true);
    }
  }
  if (resource) {
    LoadBuiltIn(grid, resource);
  } else {
    grid->Clear();
  }
  return false;
}

void TForm1::LoadGeotagPresets() {
  bool fromFile = false;
  LoadTableFile(FLocationsPage->PresetTable(), QStringLiteral("GEOTAGPRESETS.TAB"), "GEOTAGPRESETS.TAB", FitsGeotagPresets, true,
                QStringLiteral("The file GEOTAGPRESETS.TAB is probably opened by other application. Please close "
                               "it. Will exit now.."),
                &fromFile);
  if (fromFile) BackupGeotagPresets();
}

void TForm1::LoadNikonTags() {
  bool fromFile = false;
  LoadTableFile(SGTags, QStringLiteral("NikonNCTGTAGS.TAB"), "NikonNCTGTAGS.TAB", FitsNikonTags, true,
                QStringLiteral("The file NikonNCTGTAGS.TAB is probably opened by other application. Please close "
                               "it. Will exit now.."),
                &fromFile);
}

void TForm1::LoadMetadataKeys() {
  bool fromFile = false;
  sgAvailableMetaItems->Clear();
  LoadTableFile(sgAvailableMetaItems, QStringLiteral("METADATAKEYS.tab"), "METADATAKEYS.tab", FitsMetadataKeys,
                false, {}, &fromFile);
  // The key table is UTF-8 as a whole when its bytes are, else Windows-1252
  // as a whole, so that a TAG keeps its box-name bytes whichever editor saved it.
  TabTable::TTable raw;
  if (fromFile && TabTable::LoadFile((FConfigFolder + QStringLiteral("METADATAKEYS.tab")).toStdString(), raw))
    sgAvailableMetaItems->FromTable(MetaKeyTable::DecodeTable(raw));
}

void TForm1::LoadDeltaTPresets() {
  TStringGrid* sgDeltaTPresetList = FDatesPage->PresetTable();
  bool fromFile = false;
  LoadTableFile(sgDeltaTPresetList, QStringLiteral("DELTATPRESETS.TAB"), nullptr, FitsDeltaTPresets, false, {},
                &fromFile);
  if (!fromFile) {
    // No built-in table: the title row only.
    sgDeltaTPresetList->Clear();
    sgDeltaTPresetList->SetColCount(6);
    sgDeltaTPresetList->SetRowCount(1);
    const char* titles[] = {"Remark/name", "Delta T", "Root", "Trak", "dT", "dTZ"};
    for (int c = 0; c < 6; ++c) sgDeltaTPresetList->SetCells(c, 0, QString::fromLatin1(titles[c]));
  }
  // The shift in days and in hours is stored but not shown.
  sgDeltaTPresetList->setColumnHidden(4, true);
  sgDeltaTPresetList->setColumnHidden(5, true);
}

void TForm1::LoadMainGridColumns() {
  bool fromFile = false;
  LoadTableFile(sgMainGridConfig, QStringLiteral("SGCOLUMNS.TAB"), "SGCOLUMNS.TAB", FitsMainGridColumns, false, {},
                &fromFile);
  const QString plain = QStringLiteral("udta-xyz"), withSign = QString::fromUtf8("udta-\xC2\xA9xyz");
  for (int r = 0; r < sgMainGridConfig->RowCount(); ++r)
    for (int c = 0; c < sgMainGridConfig->ColCount(); ++c)
      if (sgMainGridConfig->Cells(c, r) == plain) sgMainGridConfig->SetCells(c, r, withSign);
}

void TForm1::SaveDeltaTPresets() {
  if (!FConfigFolder.isEmpty() && IsFolderWritable(FConfigFolder) &&
      FDatesPage->PresetTable()->SaveToTable((FConfigFolder + QStringLiteral("DELTATPRESETS.TAB")).toStdString()))
    return;
  Dialogs::ShowMessage(this, QStringLiteral("Sorry, I could not write DeltaT file..."));
}

void TForm1::SaveGeotagPresets() {
  if (!FConfigFolder.isEmpty() && IsFolderWritable(FConfigFolder) &&
      FLocationsPage->PresetTable()->SaveToTable((FConfigFolder + QStringLiteral("GEOTAGPRESETS.TAB")).toStdString()))
    return;
  Dialogs::ShowMessage(this, QStringLiteral("Sorry, I could not write Geotag file...in folder ") + FConfigFolder);
}

bool TForm1::BackupGeotagPresets() {
  const QString source = FConfigFolder + QStringLiteral("GEOTAGPRESETS.TAB");
  const QString folder = FConfigFolder + QStringLiteral("BACKUP/GEOTAGS/");
  const QString failed = QStringLiteral("Sorry, I could not make backup of Geotag file in ") + folder;
  if (!QDir().mkpath(folder)) {
    ShowMessageLine(failed, 0, true);
    return false;
  }
  const QString newest = FindNewestFile(folder, QStringLiteral("*.TAB"));
  if (!newest.isEmpty() && FilesAreEqual(source, folder + newest)) return true;
  // A byte copy of the file as it is on disk.
  const QString target =
      folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
      QStringLiteral("_GEOTAGPRESETS.TAB");
  QString why;
  if (IsFolderWritable(folder) && CopyFileBytes(source, target, &why)) return true;
  // The step that failed, when the copy failed.
  ShowMessageLine(why.isEmpty() ? failed : failed + QStringLiteral(": ") + why, 0, true);
  return false;
}

void TForm1::btnExternaliseItemlistClick() {
  if (FConfigFolder.isEmpty()) {
    ShowMessageLine(QStringLiteral("There is no folder to store settings in. Nothing saved."), 0, true);
    return;
  }
  const QString name = FConfigFolder + QStringLiteral("METADATAKEYS.tab");
  if (QFileInfo::exists(name)) {
    ShowMessageLine(QStringLiteral("The external file already exists. Cannot overwrite..") + name, 0, true);
    return;
  }
  if (sgAvailableMetaItems->SaveToTable(name.toStdString()))
    ShowMessageLine(QStringLiteral("File saved.. to ") + name, 2, false);
  else
    ShowMessageLine(QStringLiteral("Sorry, could not save the file ") + name, 0, true);
}

void TForm1::SGTagsSelectCell(int column, int row) { edtTagCell->setText(SGTags->Cells(column, row)); }
