#pragma once
// The general-information grid (sgGeneralInfo): the main facts of the
// current file, shared by the pages (the window moves it into the holder of
// the page shown). Its rows come from GeneralInfoLogic.h.
#include "ui/widgets/StringGridAdapter.h"

class TMP4File;

class TGeneralInfoGrid : public TStringGrid {
  Q_OBJECT

 public:
  explicit TGeneralInfoGrid(QWidget* parent);
  // The rows of the file; no rows for no file.
  void ShowFile(const TMP4File* file);
  void Clear();  // no rows
};
