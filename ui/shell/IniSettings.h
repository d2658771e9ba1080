#pragma once
// The settings unit: "kordalix.ini" (options between runs) and
// "WINLAYOUT.INI" (size, position and panel widths of the main window, and
// the pane heights of the left columns around the preview), both in the
// configuration folder.
//
// kordalix.ini holds the sections "Tabs", "PreviewPrefs", "Misc" and
// "Special". Flags are written "1"/"0" and read as true when their text
// begins with "1"; a missing key or empty value takes its default. Options
// stored from check boxes and menu items use the control's name as key.
#include <QMargins>
#include <QRect>
#include <QString>

class QAction;
class QCheckBox;
class QWidget;
class TForm1;
class TIniFile;

// The settings file of the window's configuration folder.
QString GetSettingsFileName(const TForm1& form);

// Reads the settings into the window (shows tab 0 first). A missing file
// reads as empty: every option takes its default.
void LoadSettings(TForm1& form, const QString& fileName);
// Writes the window's state into the settings file; keys of other names
// already in the file are kept. False when the file cannot be written.
bool SaveSettings(TForm1& form, const QString& fileName);

// One check box or menu item under its own name. Setting a check box runs
// its change handler as a click would; setting a menu item does not.
void ReadCheckBoxSetting(const TIniFile& ini, const char* section, QCheckBox* box, bool defaultValue);
void WriteCheckBoxSetting(TIniFile& ini, const char* section, const QCheckBox* box);
void ReadMenuItemSetting(const TIniFile& ini, const char* section, QAction* item, bool defaultValue);
void WriteMenuItemSetting(TIniFile& ini, const char* section, const QAction* item);

// The window layout: "Height;Left;Panel114.Height (the box list);pnlAtomValues.Width;pnlLeftT0.Width;
// pnlLeftT1.Width;pnlLeftT2.Width;pnlLeftT3.Width;pnlLeftT6.Width;
// pnlLeftT7.Width;rpbVolume.Value;Top;Width" in the section "Form1". A stored
// left-column width grows the column only as far as the screen leaves room
// for the window.
void ReadWindowLayout(TForm1& form, const QString& fileName);
bool WriteWindowLayout(const TForm1& form, const QString& fileName);

// The window's client geometry fitted into a screen's available area: the
// frame (client plus `frame` margins) is made no larger than the area, but
// not smaller than `minimum`, and moved inside it where it stood outside.
QRect FitWindowIntoArea(const QRect& client, const QMargins& frame, const QRect& area, const QSize& minimum);
// The same for the window as it stands on its screen.
void FitWindowIntoScreen(QWidget& window);
