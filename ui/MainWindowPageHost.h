#pragma once
// TForm1::TPageHost: the window's answers to what every page's host shares
// (TFileViewHost), written once; each page's adapter (TForm1::TDatesHost and
// the like) derives from TPageHost<its page's THost> and adds only the calls
// of that page. Included by the files that build the pages.
#include "model/MediaFile.h"
#include "ui/FileViewHost.h"
#include "ui/MainWindow.h"
#include "ui/shell/MainMenu.h"

template <class TBase>
class TForm1::TPageHost : public TBase {
 public:
  explicit TPageHost(TForm1& form) : FForm(form) {}
  TMP4List* LoadedFiles() final { return FForm.FFileList.get(); }
  int32_t CurrentFileID() final { return FForm.CurrentFileID(); }
  // The end of a load refreshes the tab once, after the root source is set.
  void RefreshCurrentTab() final {
    if (!FForm.FHoldRefresh) FForm.RefreshCurrentTab();
  }
  void ShowMessageLine(const QString& text, int level, bool flash) final { FForm.ShowMessageLine(text, level, flash); }
  void DebugLog(const std::string& line) final { FForm.DebugLog(line); }
  TViewOptions ViewOptions() final {
    TViewOptions options;
    options.DateSeparators = FForm.FMainMenu->DateSeparators();
    options.GreyOutColor = FForm.FMainMenu->GreyOutColor();
    options.GreyOutNonFocus = FForm.FMainMenu->GreyOutNonFocus();
    options.OffsetStepMinutes = FForm.FMainMenu->OffsetStepMinutes();
    options.NonPrintAsHex = FForm.FMainMenu->NonPrintAsHex();
    return options;
  }

 protected:
  TForm1& FForm;
};
