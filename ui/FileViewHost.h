#pragma once
// TFileViewHost: what every page that shows the loaded files asks of the
// window, the base of each page's own host (TDatesPage::THost and the like).
// The window answers it once for all pages (TForm1::TPageHost in
// ui/MainWindowPageHost.h); a page's host adds only what that page alone asks.
//
// TViewOptions: the window's view options that the pages read when they fill
// or draw, as one value taken when it is needed (the options can change
// between two fills without a signal: the settings load, SetOption).
#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

class TMP4List;

struct TViewOptions {
  bool DateSeparators = true;  // times shown with separators
  // The grey-out of the file grids' non-focus text: its colour (invalid: the
  // control's own) and whether it is on at all.
  QColor GreyOutColor;
  bool GreyOutNonFocus = false;
  int OffsetStepMinutes = 60;  // the step of the zone-offset keys: 60, or 30 with the window's option
  bool NonPrintAsHex = false;  // item values that are no text show as hex
};

class TFileViewHost {
 public:
  virtual ~TFileViewHost() = default;
  virtual TMP4List* LoadedFiles() = 0;  // null before the list exists
  virtual int32_t CurrentFileID() = 0;  // -1 when there is none
  // The page shown fills its views again (the files' values changed).
  virtual void RefreshCurrentTab() = 0;
  // The window's message line: level 0 red, 2 green, any other yellow; a
  // flashing line blinks its lamps.
  virtual void ShowMessageLine(const QString& text, int level, bool flash) = 0;
  virtual void DebugLog(const std::string& line) = 0;
  virtual TViewOptions ViewOptions() = 0;
};
