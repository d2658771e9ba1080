// The five data tables: their grids and their files.
#include "ui/shell/DataTables.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>

#include "resources/EmbeddedResources.h"
#include "ui/shell/Dialogs.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/shell/MainWindowFolders.h"
#include "ui/metadata/MetadataKeyTableLogic.h"
#include "ui/widgets/ModelTexts.h"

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

// Three title rows, then one row per main-grid column, in column order: cell
// 0 its number (the row's place among the column rows, which is the source
// number the program fills the column by), integer cells 4 and 5 and a
// "0"/"1" flag in each of the four cells of views 0 to 8. Every column the
// program fills has its row (the time sources, the locations and the aspect
// ratio: 31); rows after those add columns of their own.
bool FitsMainGridColumns(const TStringGrid& g) {
  constexpr int kViews = 9, kFirstFlag = 6, kPerView = 5, kFirstRow = 3, kFilledColumns = 31;
  if (g.RowCount() < kFirstRow + kFilledColumns || g.ColCount() < kFirstFlag + kPerView * (kViews - 1) + 4)
    return false;
  for (int r = kFirstRow; r < g.RowCount(); ++r) {
    bool numbered = false;
    if (g.Cells(0, r).trimmed().toInt(&numbered) != r - kFirstRow || !numbered) return false;
    if (!IsInt(g.Cells(4, r)) || !IsInt(g.Cells(5, r))) return false;
    for (int v = 0; v < kViews; ++v)
      for (int i = 0; i < 4; ++i)
        if (!IsFlag(g.Cells(kFirstFlag + kPerView * v + i, r).trimmed())) return false;
  }
  return true;
}

// A NUL byte stands in no text of these tables: a file that holds one is no
// table in their form (a table saved as UTF-16, two bytes a character).
bool HoldsNul(const TStringGrid& g) {
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c)
      if (g.Cells(c, r).contains(QChar(u'\0'))) return true;
  return false;
}

void LoadBuiltIn(TStringGrid* grid, const char* resource) {
  if (auto bytes = EmbeddedResources::Find(std::string("tables/") + resource))
    grid->LoadFromTableBytes(*bytes);
  else
    grid->Clear();
}

// A table file the program refused would be replaced by the next save of
// its table (a new preset, say), and every row in it lost: it is kept
// beside as NAME.refused first. A copy kept at an earlier start may be the
// only one of rows saved over since, so it is never replaced: the same
// bytes again are found under the name they were kept as, other bytes go to
// the first free name of NAME.refused, NAME.refused.2, NAME.refused.3, ...
// Returns the words for the message line.
QString KeepRefusedTable(const QString& path, const QString& fileName) {
  constexpr int kMaxKept = 1000;
  for (int n = 1; n <= kMaxKept; ++n) {
    const QString suffix = QStringLiteral(".refused") + (n == 1 ? QString() : QLatin1Char('.') + QString::number(n));
    const QString kept = path + suffix;
    const bool taken = QFileInfo(kept).exists() || QFileInfo(kept).isSymLink();
    if (taken && !FilesAreEqual(path, kept)) continue;
    if (!taken && !CopyFileBytes(path, kept)) return {};
    return QStringLiteral(" It was kept as ") + fileName + suffix + QLatin1Char('.');
  }
  return {};
}

}  // namespace

TDataTables::TDataTables(std::unique_ptr<THost> host, QWidget* parent) : QWidget(parent), FHost(std::move(host)) {
  setObjectName(QStringLiteral("pnlDataTables"));
  Build();
}

TDataTables::~TDataTables() = default;

void TDataTables::Build() {
  auto* v = VBox(this, 0, 2);
  auto* tables = Named(new QSplitter(Qt::Horizontal, this), "SplitterTables");
  NEW_CONTROL(FNikonTagsPanel, "Panel12", TPanel, tables);
  auto* p12 = VBox(FNikonTagsPanel, 0, 2);
  NEW_CONTROL(FTagCell, "edtTagCell", QLineEdit, FNikonTagsPanel);
  FTagCell->setReadOnly(true);
  NEW_CONTROL(FNikonTags, "SGTags", TStringGrid, FNikonTagsPanel);
  p12->addWidget(FTagCell);
  p12->addWidget(FNikonTags, 1);
  auto* available = Named(new TPanel(tables), "pnlAvailableMetaItemsHolder");
  auto* pa = VBox(available, 0, 2);
  NEW_CONTROL(FMetadataKeys, "sgAvailableMetaItems", TStringGrid, available);
  pa->addWidget(FMetadataKeys);
  auto* columns = Named(new TPanel(tables), "pnlMainGridConfigHolder");
  auto* pc = VBox(columns, 0, 2);
  NEW_CONTROL(FMainGridColumns, "sgMainGridConfig", TStringGrid, columns);
  pc->addWidget(Named(new QLabel(QStringLiteral("Main grid columns"), columns), "lblMainGridConfig"));
  pc->addWidget(FMainGridColumns, 1);
  tables->addWidget(FNikonTagsPanel);
  tables->addWidget(available);
  tables->addWidget(columns);
  v->addWidget(tables, 1);
  // The second trigger of the column chooser, hidden as the menu entry is.
  NEW_CONTROL(FColumnChooserButton, "Button1", QPushButton, QStringLiteral("Column visibilities"), this);
  FColumnChooserButton->hide();
  v->addWidget(FColumnChooserButton);

  connect(FNikonTags, &TStringGrid::currentCellChanged, this,
          [this](int row, int column, int, int) { ShowTagCell(column, row + 1); });
}

// Loads one table into its grid. A file in the configuration folder wins;
// one that cannot be read, or that does not hold the table it should, is
// reported on the message line and the built-in table is used instead, except
// for the tables whose unreadable file ends the program with its own message.
bool TDataTables::LoadTableFile(TStringGrid* grid, const QString& fileName, const char* resource,
                           bool (*fits)(const TStringGrid&), bool endsProgramWhenUnreadable,
                           const QString& unreadableMessage, bool* fromFile) {
  *fromFile = false;
  const QString folder = FHost->ConfigFolder();
  const QString path = folder.isEmpty() ? QString() : folder + fileName;
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    std::string error;
    // A refused file that could not be kept beside is the only copy of its
    // rows: no save of its table replaces it in this run.
    auto keep = [&] {
      const QString kept = KeepRefusedTable(path, fileName);
      if (kept.isEmpty()) FHeldFiles.insert(fileName);
      return kept.isEmpty() ? QStringLiteral(" It is not saved over.") : kept;
    };
    // Only the shift presets have no built-in table: their list starts empty.
    const QString instead = resource ? QStringLiteral(" Using the built-in table.")
                                     : QStringLiteral(" The list of shift presets starts empty.");
    if (grid->LoadFromTable(path.toStdString(), &error)) {
      if (fits(*grid) && !HoldsNul(*grid)) {
        *fromFile = true;
        return true;
      }
      FHost->ShowMessageLine(QStringLiteral("The file ") + fileName +
                                 QStringLiteral(" does not hold the table it should.") + instead + keep(),
                             0, true);
    } else if (endsProgramWhenUnreadable) {
      Dialogs::ShowMessage(window(), unreadableMessage);
      FHost->RequestTerminate();
    } else {
      FHost->ShowMessageLine(
          QStringLiteral("The file ") + fileName + QStringLiteral(" could not be read.") + instead + keep(), 0, true);
    }
  }
  if (resource) {
    LoadBuiltIn(grid, resource);
  } else {
    grid->Clear();
  }
  return false;
}

void TDataTables::LoadGeotagPresets(TStringGrid* presets) {
  bool fromFile = false;
  LoadTableFile(presets, QStringLiteral("GEOTAGPRESETS.TAB"), "GEOTAGPRESETS.TAB", FitsGeotagPresets, true,
                QStringLiteral("The file GEOTAGPRESETS.TAB is probably opened by other application. Please close "
                               "it. Will exit now.."),
                &fromFile);
  if (fromFile) BackupGeotagPresets();
}

void TDataTables::LoadNikonTags() {
  bool fromFile = false;
  LoadTableFile(FNikonTags, QStringLiteral("NikonNCTGTAGS.TAB"), "NikonNCTGTAGS.TAB", FitsNikonTags, true,
                QStringLiteral("The file NikonNCTGTAGS.TAB is probably opened by other application. Please close "
                               "it. Will exit now.."),
                &fromFile);
}

void TDataTables::LoadMetadataKeys() {
  bool fromFile = false;
  FMetadataKeys->Clear();
  LoadTableFile(FMetadataKeys, QStringLiteral("METADATAKEYS.tab"), "METADATAKEYS.tab", FitsMetadataKeys,
                false, {}, &fromFile);
  // The key table is UTF-8 as a whole when its bytes are, else Windows-1252
  // as a whole, so that a TAG keeps its box-name bytes whichever editor saved it.
  TabTable::TTable raw;
  if (fromFile && TabTable::LoadFile((FHost->ConfigFolder() + QStringLiteral("METADATAKEYS.tab")).toStdString(), raw))
    FMetadataKeys->FromTable(MetaKeyTable::DecodeTable(raw));
}

void TDataTables::LoadDeltaTPresets(TStringGrid* sgDeltaTPresetList) {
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

void TDataTables::LoadMainGridColumns() {
  bool fromFile = false;
  LoadTableFile(FMainGridColumns, QStringLiteral("SGCOLUMNS.TAB"), "SGCOLUMNS.TAB", FitsMainGridColumns, false, {},
                &fromFile);
  const QString plain = QStringLiteral("udta-xyz"), withSign = QString::fromUtf8("udta-\xC2\xA9xyz");
  for (int r = 0; r < FMainGridColumns->RowCount(); ++r)
    for (int c = 0; c < FMainGridColumns->ColCount(); ++c)
      if (FMainGridColumns->Cells(c, r) == plain) FMainGridColumns->SetCells(c, r, withSign);
}

void TDataTables::SaveDeltaTPresets(const TStringGrid& presets) {
  const QString folder = FHost->ConfigFolder();
  if (!folder.isEmpty() && !FHeldFiles.contains(QStringLiteral("DELTATPRESETS.TAB")) && IsFolderWritable(folder) &&
      presets.SaveToTable((folder + QStringLiteral("DELTATPRESETS.TAB")).toStdString()))
    return;
  Dialogs::ShowMessage(window(), QStringLiteral("Sorry, I could not write DeltaT file..."));
}

void TDataTables::SaveGeotagPresets(const TStringGrid& presets) {
  const QString folder = FHost->ConfigFolder();
  if (!folder.isEmpty() && !FHeldFiles.contains(QStringLiteral("GEOTAGPRESETS.TAB")) && IsFolderWritable(folder) &&
      presets.SaveToTable((folder + QStringLiteral("GEOTAGPRESETS.TAB")).toStdString()))
    return;
  Dialogs::ShowMessage(window(), QStringLiteral("Sorry, I could not write Geotag file...in folder ") + folder);
}

bool TDataTables::BackupGeotagPresets() {
  const QString config = FHost->ConfigFolder();
  const QString source = config + QStringLiteral("GEOTAGPRESETS.TAB");
  const QString folder = config + QStringLiteral("BACKUP/GEOTAGS/");
  const QString failed = QStringLiteral("Sorry, I could not make backup of Geotag file in ") + folder;
  if (!QDir().mkpath(folder)) {
    FHost->ShowMessageLine(failed, 0, true);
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
  FHost->ShowMessageLine(why.isEmpty() ? failed : failed + QStringLiteral(": ") + why, 0, true);
  return false;
}

void TDataTables::DumpMetadataKeys() {
  const QString folder = FHost->ConfigFolder();
  if (folder.isEmpty()) {
    FHost->ShowMessageLine(QStringLiteral("There is no folder to store settings in. Nothing saved."), 0, true);
    return;
  }
  const QString name = folder + QStringLiteral("METADATAKEYS.tab");
  if (QFileInfo::exists(name)) {
    FHost->ShowMessageLine(QStringLiteral("The external file already exists. Cannot overwrite..") + name, 0, true);
    return;
  }
  if (FMetadataKeys->SaveToTable(name.toStdString()))
    FHost->ShowMessageLine(QStringLiteral("File saved.. to ") + name, 2, false);
  else
    FHost->ShowMessageLine(QStringLiteral("Sorry, could not save the file ") + name, 0, true);
}

void TDataTables::ShowTagCell(int column, int row) { FTagCell->setText(FNikonTags->Cells(column, row)); }

std::string TDataTables::NikonTagName(const std::string& family, const std::string& number) const {
  // Every row is looked at, title rows included; the last match wins.
  std::string name = number;
  const QString f = Text(family), n = Text(number);
  for (int r = 0; r < FNikonTags->RowCount(); ++r)
    if (FNikonTags->Cells(0, r) == f && FNikonTags->Cells(1, r) == n) name = FNikonTags->CellText(2, r);
  return name;
}
