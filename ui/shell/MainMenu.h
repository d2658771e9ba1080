#pragma once
// TMainMenu: the window's menu bar (MainMenu1) with its entries and option
// items, the grey-out levels (GreyOutGroup) and the menu hints. The window
// follows its signals; an option item is read through the calls below or the
// window's Option("name").
#include <QColor>
#include <QMenuBar>

class QAction;
class QActionGroup;

class TMainMenu : public QMenuBar {
  Q_OBJECT

 public:
  explicit TMainMenu(QWidget* parent);

  // The options read while painting and filling the grids.
  bool DateSeparators() const;   // optmiDatesSeparators
  bool NonPrintAsHex() const;    // optmiNonPrintAsHex
  bool GreyOutNonFocus() const;  // optmiGreyOutNonFocus: checked unless level 0 is chosen
  // The text colour of the grey-out level chosen; invalid (the control's own) at level 0.
  QColor GreyOutColor() const;
  // Chooses a grey-out level (0 to 3) as a click on its item does.
  void SelectGreyOutLevel(int level);
  // The time-zone offset step: 30 minutes while "30-min Offset step" is on, else 60.
  int OffsetStepMinutes() const { return FOffsetStepMinutes; }
  // Takes the step from its item after the settings set it (which runs no handler).
  void ApplyOffsetStep();

 signals:
  void OpenFilesChosen();
  void ExitChosen();
  void CopyTreeviewChosen();
  void DebugLogChosen();            // miViewDebugLog, checked or not
  void DateSeparatorsToggled();
  void NonPrintAsHexToggled();
  void GreyOutChosen(int level);   // 0 to 3
  void NeverShowPreviewToggled();
  void AutoAdjustPreviewHeightToggled();
  void ShowDeltaTPresetBoxToggled(bool on);
  void AboutChosen();
  void TutorialToggled();
  // The hint of the highlighted entry; empty when a command or the menu's close takes it away.
  void HintChanged(const QString& hint);

 private:
  void Build();
  void ConnectEntries();

  QAction *FOpenFiles = nullptr, *FExit = nullptr, *FCopyTreeView = nullptr, *FViewDebugLog = nullptr,
          *FColumnVisibilities = nullptr, *FDatesSeparators = nullptr, *FNonPrintAsHex = nullptr,
          *FGreyOutNonFocus = nullptr, *FNeverShowVideoPreview = nullptr, *FAutoAdjustPreviewHeight = nullptr,
          *FShowDeltaTPresetBox = nullptr, *F30minOffsetStep = nullptr, *FDontLookForVLC = nullptr,
          *FAbout = nullptr, *FTutorial1Show = nullptr;
  QAction* FGreyOutLevels[4] = {};  // optmiGreyOutLevel0 .. 3
  QActionGroup* FGreyOutGroup = nullptr;
  int FOffsetStepMinutes = 60;
};
