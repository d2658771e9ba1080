/*
 * Keeps the program's options and window layout in an ini file. LoadSettings and SaveSettings
 * handle the options, ReadWindowLayout and WriteWindowLayout the "Form1" section with its sizes
 * and positions; these pairs share key names, so a key changed on one side must be changed on the
 * other. The savers load the file before they write, so that foreign keys survive. An empty file
 * name stands for no configuration folder: loading options then yields defaults, reading the
 * layout does nothing, and saving returns false. The FitWindow functions bring a window back into
 * the visible screen area.
 */
#include "ui/shell/IniSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QDial>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"
#include "ui/MainWindow.h"
#include "ui/shell/MainMenu.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/viewer/Preview.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/ModelTexts.h"

namespace {

const char* const kTabs = "Tabs";
const char* const kPreviewPrefs = "PreviewPrefs";
const char* const kMisc = "Misc";
const char* const kSpecial = "Special";
const char* const kLayout = "Form1";

// The control's object name is its key in the file, so renaming a control in the code orphans the
// value users have stored for it.
std::string Key(const QObject* control) { return control->objectName().toStdString(); }

// The write options of the copy writer and the run options, in file order.
// Found by their names: most stand in the special options, one on the metadata page.
std::vector<QCheckBox*> SpecialBoxes(TForm1& f) {
  // These names are both the object names searched for and the ini keys. LoadSettings and
  // SaveSettings walk this same list, so a box added here is read and written without further
  // code; a name with no matching box is skipped.
  static const char* const kNames[] = {
      "optcbWriteZeroInMVHDAndOtherHeaders", "optcbDontChangeMvhdTkhdMdHd",      "optcbDontWriteUDTABox",
      "optcbDontWriteMETABox",               "optcbDontChangeFileSystemTime",    "optcbMETARemoveLocationIfPresent",
      "optcbUDTARemoveLocationIfPresent",    "optcbOverWriteExistingFiles",      "optcbDontWriteMETA1BoxInsideUDTA",
      "optcbDontWriteTimeAnyWhere",          "optcbDontShowProcessFinishedDialog", "optcbUseExtendedTagList",
      "optcbAutoOpenProcessedFiles",         "optcbRemoveSourceFiles"};
  std::vector<QCheckBox*> boxes;
  for (const char* name : kNames)
    if (auto* box = f.findChild<QCheckBox*>(QString::fromLatin1(name))) boxes.push_back(box);
  return boxes;
}

// Width of a panel that stands in a splitter: its share of the splitter.
int PanelWidth(const QWidget* panel) { return panel->width(); }

// Gives the panel the wanted width and splits what is left evenly among the other panes, whatever
// they had before. With sizes 100, 450, 450 and a width of 200 for the first, the rest is 800 and
// the others get 400 each. A panel that is not directly in a splitter, or a negative width,
// changes nothing.
void SetPanelWidth(QWidget* panel, int width) {
  auto* s = qobject_cast<QSplitter*>(panel->parentWidget());
  if (!s || width < 0) return;
  const int i = s->indexOf(panel);
  QList<int> sizes = s->sizes();
  if (i < 0 || i >= sizes.size()) return;
  int total = 0;
  for (int v : sizes) total += v;
  // The pane sizes can all be zero before the splitter has been laid out; its own width then
  // serves as the total.
  if (total <= 0) total = s->width();
  const int others = static_cast<int>(sizes.size()) - 1;
  sizes[i] = width;
  if (others > 0) {
    const int rest = std::max(0, total - width);
    for (int k = 0; k < sizes.size(); ++k)
      if (k != i) sizes[k] = rest / others;
  }
  s->setSizes(sizes);
}

// The splitters of the left columns, whose sizes are kept as
// "SplitterLeftTn.Sizes" = the pane heights, comma-separated.
std::vector<QSplitter*> PreviewSplitters(const TForm1& f) {
  // An entry is null when the form has no splitter of that name; ReadSplitterSizes and
  // WriteSplitterSizes both accept null and skip it.
  std::vector<QSplitter*> splitters;
  for (const char* name : {"SplitterLeftT0", "SplitterLeftT1", "SplitterLeftT2", "SplitterLeftT3", "SplitterLeftT4"})
    splitters.push_back(f.findChild<QSplitter*>(QString::fromLatin1(name)));
  return splitters;
}

std::string SizesKey(const QSplitter* s) { return s->objectName().toStdString() + ".Sizes"; }

// Takes the stored sizes all together or not at all. For a splitter of two panes "300, 120" is
// applied, while "300,x" fails at the number and "300,120,80" at the count, and both leave the
// present sizes alone.
void ReadSplitterSizes(const TIniFile& ini, QSplitter* s) {
  if (!s || !ini.ValueExists(kLayout, SizesKey(s))) return;
  const QStringList parts = Text(ini.ReadString(kLayout, SizesKey(s), "")).split(QLatin1Char(','));
  QList<int> sizes;
  for (const QString& p : parts) {
    bool ok = false;
    const int v = p.trimmed().toInt(&ok);
    if (!ok || v < 0) return;  // not ours: the built-in sizes stay
    sizes << v;
  }
  if (sizes.size() == s->count()) s->setSizes(sizes);
}

void WriteSplitterSizes(TIniFile& ini, const QSplitter* s) {
  if (!s) return;
  QStringList parts;
  for (int v : s->sizes()) parts << QString::number(v);
  ini.WriteString(kLayout, SizesKey(s), parts.join(QLatin1Char(',')).toStdString());
}

}  // namespace

// The file name is appended directly, so the folder has to end with a separator. The empty result
// for an empty folder is what the load and save functions test for.
QString GetSettingsFileName(const TForm1& form) {
  return form.ConfigFolder().isEmpty() ? QString() : form.ConfigFolder() + QStringLiteral("kordalix.ini");
}

// The box must not be null. If its state changes, setChecked emits toggled, so slots connected to
// that signal run while settings load.
void ReadCheckBoxSetting(const TIniFile& ini, const char* section, QCheckBox* box, bool defaultValue) {
  box->setChecked(ini.ReadBool(section, Key(box), defaultValue));
}

void WriteCheckBoxSetting(TIniFile& ini, const char* section, const QCheckBox* box) {
  ini.WriteBool(section, Key(box), box->isChecked());
}

void ReadMenuItemSetting(const TIniFile& ini, const char* section, QAction* item, bool defaultValue) {
  item->setChecked(ini.ReadBool(section, Key(item), defaultValue));  // no click handler runs
}

void WriteMenuItemSetting(TIniFile& ini, const char* section, const QAction* item) {
  ini.WriteBool(section, Key(item), item->isChecked());
}

// Puts every option read here into a defined state, from the file or from the default beside its
// key. The controls are looked up by object name and used without a null test, so the pages and
// the menu must be built before this call.
void LoadSettings(TForm1& f, const QString& fileName) {
  // Without a configuration folder there is no file: every key takes its default.
  TIniFile ini(fileName.toStdString());
  if (!fileName.isEmpty()) ini.Load();
  f.ShowTab(0);

  f.ProcessingPage()->SetUseCustomFolderPicker(ini.ReadBool(kMisc, "FUseCustomSelectDirectoryDialog", true));
  f.FPreventAppCrashByClosingPlayer = ini.ReadBool(kMisc, "FPreventAppCrashByClosingPlayer", true);
  f.ProcessingPage()->LoadTargetFolder(Text(ini.ReadString(kMisc, "TargetFolder", "*invalid folder*")));
  f.optDisclaimerAgreed = ini.ReadBool(kMisc, "optDisclaimerAgreed", false);
  ReadMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmiDatesSeparators")), true);
  ReadMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmi30minOffsetStep")), false);
  // Has to follow the read of optmi30minOffsetStep: setChecked does not emit triggered, so the new
  // state is applied here by hand.
  f.FMainMenu->ApplyOffsetStep();
  ReadCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("optcbAutoCollapseFreeAtom")), false);
  ReadMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmiNeverShowVideoPreview")), false);
  ReadCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("optcbCircumventGPbug")), true);
  ReadCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("optcbCircumventGPbugRemMP4")), true);
  f.Preview()->SetVolume(ini.ReadInteger(kMisc, "Volume", 10));
  ReadCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("cbAutZeroRootTime")), true);
  ReadCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("optcbAutoHideEmptyColumns")), true);
  ReadMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmiTutorial1Show")), true);
  ReadMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmiDontLookForVLC")), false);

  for (QCheckBox* box : SpecialBoxes(f)) ReadCheckBoxSetting(ini, kSpecial, box, false);
}

// Mirrors LoadSettings and returns false without writing when there is no file name or the load
// fails; otherwise the result is that of Save().
bool SaveSettings(TForm1& f, const QString& fileName) {
  if (fileName.isEmpty()) return false;
  TIniFile ini(fileName.toStdString());
  if (!ini.Load()) return false;  // keys of other names are kept: a file we cannot read is not replaced
  ini.WriteInteger(kTabs, "SelectedTab", f.ShadowPagecontrol->currentIndex());
  ini.WriteBool(kPreviewPrefs, "DateTab", f.btnBOOLPreviewTAB0->isChecked());

  ini.WriteBool(kMisc, "FUseCustomSelectDirectoryDialog", f.ProcessingPage()->UseCustomFolderPicker());
  ini.WriteBool(kMisc, "FPreventAppCrashByClosingPlayer", f.FPreventAppCrashByClosingPlayer);
  ini.WriteString(kMisc, "TargetFolder", f.ProcessingPage()->TargetFolder().toStdString());
  ini.WriteBool(kMisc, "optDisclaimerAgreed", f.optDisclaimerAgreed);
  WriteMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmiDatesSeparators")));
  WriteMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmi30minOffsetStep")));
  WriteCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("optcbAutoCollapseFreeAtom")));
  WriteMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmiNeverShowVideoPreview")));
  WriteCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("optcbCircumventGPbug")));
  WriteCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("optcbCircumventGPbugRemMP4")));
  ini.WriteInteger(kMisc, "Volume", f.Preview()->Volume());
  WriteCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("cbAutZeroRootTime")));
  WriteCheckBoxSetting(ini, kMisc, f.findChild<QCheckBox*>(QStringLiteral("optcbAutoHideEmptyColumns")));
  WriteMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmiTutorial1Show")));
  WriteMenuItemSetting(ini, kMisc, f.findChild<QAction*>(QStringLiteral("optmiDontLookForVLC")));

  for (QCheckBox* box : SpecialBoxes(f)) WriteCheckBoxSetting(ini, kSpecial, box);
  return ini.Save();
}

// Shrinks and moves a client rectangle so that it fits the area together with its frame. Take an
// area of 1920 x 1040 at 0,0, a frame of 8 left, right and below and 31 above, and a client of 800
// x 600 at 1500,100. The frame's left edge starts at 1492 and is pulled back to 1920 - 816 = 1104,
// so the client lands at 1112,100 with its size unchanged.
QRect FitWindowIntoArea(const QRect& client, const QMargins& frame, const QRect& area, const QSize& minimum) {
  if (!area.isValid()) return client;
  const int extraW = frame.left() + frame.right();
  const int extraH = frame.top() + frame.bottom();
  // The minimum is applied last and wins over the area, so the result can still be larger than a
  // very small screen.
  const int w = std::max(std::min(client.width(), area.width() - extraW), minimum.width());
  const int h = std::max(std::min(client.height(), area.height() - extraH), minimum.height());
  // The frame's top-left corner, moved so that the frame ends inside the
  // area, and never left of or above it.
  int x = client.left() - frame.left();
  int y = client.top() - frame.top();
  // QRect::right() is left + width - 1, hence the + 1 for the true edge. The outer max comes last
  // so that a window too large for the area keeps its top-left corner visible and overhangs at the
  // right and bottom.
  x = std::max(std::min(x, area.right() + 1 - (w + extraW)), area.left());
  y = std::max(std::min(y, area.bottom() + 1 - (h + extraH)), area.top());
  return QRect(x + frame.left(), y + frame.top(), w, h);
}

void FitWindowIntoScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect g = window.geometry();
  const QRect fg = window.frameGeometry();
  // geometry() leaves the window frame out and frameGeometry() includes it, so their differences
  // are the frame's four widths.
  const QMargins frame(g.left() - fg.left(), g.top() - fg.top(), fg.right() - g.right(), fg.bottom() - g.bottom());
  const QRect fitted = FitWindowIntoArea(g, frame, screen->availableGeometry(), 
                                         window.minimumSizeHint().expandedTo(window.minimumSize()));
  if (fitted.size() != g.size()) window.resize(fitted.size());
  // move() places the frame's corner, not the client's, so the frame's left and top widths are
  // taken off again.
  if (fitted.topLeft() != g.topLeft()) window.move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}

// Restores the layout in steps that build on each other: the window's size first, then the panel
// widths within it, then the list height, volume and splitters. A missing key falls back to the
// present value, and without a "Form1" section nothing is touched.
void ReadWindowLayout(TForm1& f, const QString& fileName) {
  if (fileName.isEmpty()) return;
  TIniFile ini(fileName.toStdString());
  if (!ini.Load() || !ini.SectionExists(kLayout)) return;
  const QRect g = f.geometry();
  const int height = ini.ReadInteger(kLayout, "Height", g.height());
  const int left = ini.ReadInteger(kLayout, "Left", g.left());
  const int top = ini.ReadInteger(kLayout, "Top", g.top());
  const int width = ini.ReadInteger(kLayout, "Width", g.width());
  // Both stored values must exceed 100, or the present size stays, which keeps a damaged entry
  // from shrinking the window to a sliver.
  if (width > 100 && height > 100) f.resize(width, height);
  f.move(left, top);
  const std::pair<const char*, QWidget*> panels[] = {
      {"pnlAtomValues.Width", f.findChild<QWidget*>(QStringLiteral("pnlAtomValues"))}, {"pnlLeftT0.Width", f.pnlLeftT0}, {"pnlLeftT1.Width", f.pnlLeftT1},
      {"pnlLeftT2.Width", f.pnlLeftT2},         {"pnlLeftT3.Width", f.pnlLeftT3}, {"pnlLeftT6.Width", f.pnlLeftT6},
      {"pnlLeftT7.Width", f.pnlLeftT7}};
  // The strip above the pages is as wide as the left column shown, and the
  // window's minimum width grows with it: a left column stored on a wider
  // screen would hold the window wider than this screen. A left column grows
  // only into the room the screen leaves beside the window's minimum width.
  int room = std::numeric_limits<int>::max();
  if (const QScreen* screen = f.screen()) {
    const int frame = f.frameGeometry().width() - f.geometry().width();
    // With 1366 available, a frame of 16 and a minimum width of 1000, the room is 350. It is
    // measured once, before any panel changes.
    room = std::max(0, screen->availableGeometry().width() - frame - f.minimumSizeHint().width());
  }
  for (const auto& [key, panel] : panels) {
    if (!ini.ValueExists(kLayout, key)) continue;
    int width = ini.ReadInteger(kLayout, key, PanelWidth(panel));
    // Only the left columns are limited, and only when growing. With a room of 350, a column now
    // 250 wide and stored as 900 gets 600; one stored as 200 gets 200. The sum is taken in 64 bits
    // because room is the largest int when no screen is known.
    if (std::string_view(key).starts_with("pnlLeftT"))
      width = static_cast<int>(std::min<qint64>(width, qint64(PanelWidth(panel)) + room));
    SetPanelWidth(panel, width);
  }
  if (ini.ValueExists(kLayout, "Panel114.Height"))
    f.BoxesPage()->SetListHeight(ini.ReadInteger(kLayout, "Panel114.Height", f.BoxesPage()->ListHeight()));
  // Volume is also read by LoadSettings, from another key; when both run, the later call decides.
  f.Preview()->SetVolume(ini.ReadInteger(kLayout, "rpbVolume.Value", f.Preview()->Volume()));
  for (QSplitter* sp : PreviewSplitters(f)) ReadSplitterSizes(ini, sp);
}

// Writes the values ReadWindowLayout looks for. Loading first keeps the other sections, so the
// layout can share a file with the options; if the load fails, nothing is saved.
bool WriteWindowLayout(const TForm1& f, const QString& fileName) {
  if (fileName.isEmpty()) return false;
  TIniFile ini(fileName.toStdString());
  if (!ini.Load()) return false;
  const QRect g = f.geometry();
  ini.WriteInteger(kLayout, "Height", g.height());
  ini.WriteInteger(kLayout, "Left", g.left());
  ini.WriteInteger(kLayout, "Panel114.Height", f.BoxesPage()->ListHeight());
  ini.WriteInteger(kLayout, "pnlAtomValues.Width", PanelWidth(f.findChild<QWidget*>(QStringLiteral("pnlAtomValues"))));
  ini.WriteInteger(kLayout, "pnlLeftT0.Width", PanelWidth(f.pnlLeftT0));
  ini.WriteInteger(kLayout, "pnlLeftT1.Width", PanelWidth(f.pnlLeftT1));
  ini.WriteInteger(kLayout, "pnlLeftT2.Width", PanelWidth(f.pnlLeftT2));
  ini.WriteInteger(kLayout, "pnlLeftT3.Width", PanelWidth(f.pnlLeftT3));
  ini.WriteInteger(kLayout, "pnlLeftT6.Width", PanelWidth(f.pnlLeftT6));
  ini.WriteInteger(kLayout, "pnlLeftT7.Width", PanelWidth(f.pnlLeftT7));
  ini.WriteInteger(kLayout, "rpbVolume.Value", f.Preview()->Volume());
  ini.WriteInteger(kLayout, "Top", g.top());
  ini.WriteInteger(kLayout, "Width", g.width());
  for (const QSplitter* sp : PreviewSplitters(f)) WriteSplitterSizes(ini, sp);
  return ini.Save();
}
