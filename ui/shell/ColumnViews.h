#pragma once
// The column views of the main grid (sgMain): which of its columns each of
// the window's views (one per page) shows by default and now, read from the
// column table, and the window that lets a user choose them
// (frmColumnOptions with the list clbColumnVisibility; its triggers stay hidden).
// On the dates page the columns of empty time sources can hide themselves.
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "ui/shell/ColumnConfigurator.h"

class QListWidget;
class TStringGrid;

class TColumnViews : public QDialog {
  Q_OBJECT

 public:
  // What the column views ask of the window.
  class THost {
   public:
    virtual ~THost() = default;
    virtual int CurrentPage() = 0;
    virtual bool AutoHideEmptyColumns() = 0;  // the dates page's "Autohide empty"
    virtual void DebugLog(const std::string& line) = 0;
  };

  TColumnViews(std::unique_ptr<THost> host, TStringGrid* mainGrid, QWidget* parent);
  ~TColumnViews() override;

  // Gives the main grid the columns of the column table and reads the flags
  // of every view from it.
  void LoadColumnTable(TStringGrid* configGrid);
  // Drops the views (at the window's end).
  void Clear();
  // Shows the columns of a view: those visible by default, or those visible now.
  void SetDefaultColumnVisibilities(int view);
  void SetCurrentColumnVisibilities(int view);
  // On the dates page: the time-source columns in which no file has a value
  // are hidden while "Autohide empty" is on, all of them shown while it is off.
  void AutoHideEmptyColumns();

  int ViewCount() const { return static_cast<int>(FViews.size()); }
  const TColumnOptionList& View(int view) const { return FViews.at(static_cast<std::size_t>(view)); }

 private:
  // The options of a view when there is one of that number.
  const TColumnOptionList* ViewOptions(int view, const char* caller);

  std::unique_ptr<THost> FHost;
  TStringGrid* FMainGrid = nullptr;  // the window's
  TMainGridConfigurator FConfigurator;
  std::vector<TColumnOptionList> FViews;  // ten views
  QListWidget* FColumnList = nullptr;     // clbColumnVisibility
};
