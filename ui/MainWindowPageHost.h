#pragma once
// TForm1::TPageHost: the window's answers to what every page's host shares
// (TFileViewHost), written once; each page's adapter (TForm1::TDatesHost and
// the like) derives from TPageHost<its page's THost> and adds only the calls
// of that page. Included by the files that build the pages.
#include <QAction>

#include "model/MediaFile.h"
#include "ui/FileViewHost.h"
#include "ui/MainWindow.h"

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
    auto checked = [](const QAction* item) { return item && item->isChecked(); };
    TViewOptions options;
    options.DateSeparators = checked(FForm.optmiDatesSeparators);
    options.GreyOutColor = FForm.GreyOutColor();
    options.GreyOutNonFocus = checked(FForm.optmiGreyOutNonFocus);
    options.OffsetStepMinutes = FForm.FOffsetStepMinutes;
    options.NonPrintAsHex = checked(FForm.optmiNonPrintAsHex);
    return options;
  }

 protected:
  TForm1& FForm;
};
