// The menu bar: its entries, the option items and the grey-out levels.
#include "ui/shell/MainMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>

#include "ui/widgets/ControlBuilding.h"

namespace {

// Stores the new action in the caller's member and also returns it, so that Build can chain a
// shortcut or a check mark onto the entry while ConnectEntries finds it through the member later.
// The menu is the action's parent and deletes it.
QAction* MenuEntry(QMenu* menu, QAction*& member, const char* name, const QString& caption,
                   bool checkable = false, const QString& hint = {}) {
  member = Named(new QAction(caption, menu), name);
  member->setCheckable(checkable);
  // Without a hint the status tip stays empty, so highlighting such an entry sends an empty hint,
  // which clears the one of the entry before.
  if (!hint.isEmpty()) {
    member->setStatusTip(hint);
    member->setToolTip(hint);
  }
  menu->addAction(member);
  return member;
}

}  // namespace

TMainMenu::TMainMenu(QWidget* parent) : QMenuBar(parent) {
  setObjectName(QStringLiteral("MainMenu1"));
  // Build must come first: ConnectEntries connects the actions Build creates and looks up the
  // menus that exist by then.
  Build();
  ConnectEntries();
}

void TMainMenu::Build() {
  QMenu* file = Named(addMenu(QStringLiteral("File")), "miFile");
  MenuEntry(file, FOpenFiles, "MenuItem8", QStringLiteral("Open files"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
  file->addSeparator();
  MenuEntry(file, FExit, "MenuItem2", QStringLiteral("E&xit"), false, QStringLiteral("Exit"))
      ->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));

  QMenu* edit = Named(addMenu(QStringLiteral("Edit")), "miEdit");
  MenuEntry(edit, FCopyTreeView, "miCopyTreeView", QStringLiteral("Copy Treeview to Clipboard"));

  QMenu* view = Named(addMenu(QStringLiteral("View")), "miView");
  MenuEntry(view, FViewDebugLog, "miViewDebugLog", QStringLiteral("View Debug Log"), true);
  MenuEntry(view, FColumnVisibilities, "MenuItem1", QStringLiteral("Column visibilities"))->setVisible(false);
  view->addSeparator();
  MenuEntry(view, FDatesSeparators, "optmiDatesSeparators", QStringLiteral("Separators in date/time"), true);
  MenuEntry(view, FNonPrintAsHex, "optmiNonPrintAsHex", QStringLiteral("Non-printing string as HEX"), true,
            QStringLiteral("Changes display of strings/data whit non-printing characters in them.."));
  QMenu* grey = Named(view->addMenu(QStringLiteral("Grey-out non-focus text")), "optmiGreyOutNonFocus");
  // The submenu's own action serves as the on/off flag. It starts unchecked and no level is chosen
  // here, so grey-out is off until SelectGreyOutLevel or a click picks one.
  FGreyOutNonFocus = grey->menuAction();
  FGreyOutNonFocus->setCheckable(true);  // checked unless level 0 is chosen
  FGreyOutGroup = Named(new QActionGroup(this), "GreyOutGroup");
  // Exclusive, so choosing one level unchecks the others; GreyOutColor relies on at most one being
  // checked.
  FGreyOutGroup->setExclusive(true);
  const char* const names[] = {"optmiGreyOutLevel0", "optmiGreyOutLevel1", "optmiGreyOutLevel2", "optmiGreyOutLevel3"};
  const QString captions[] = {QStringLiteral("Black, no grey-out"), QStringLiteral("Grey"),
                              QStringLiteral("Light grey"), QStringLiteral("Ultra light gray")};
  // The index is the level itself: it ties name, caption and array slot together, and
  // ConnectEntries sends the same number with GreyOutChosen.
  for (int level = 0; level < 4; ++level)
    FGreyOutGroup->addAction(MenuEntry(grey, FGreyOutLevels[level], names[level], captions[level], true));
  view->addSeparator();
  MenuEntry(view, FNeverShowVideoPreview, "optmiNeverShowVideoPreview", QStringLiteral("Never show video preview"),
            true);
  MenuEntry(view, FAutoAdjustPreviewHeight, "optmiAutoAdjustPreviewHeight",
            QStringLiteral("Auto adjust preview height"), true,
            QStringLiteral("Default unchecked. Can cause 'jumping' of panels below preview. Can be handy for "
                           "vertical video/portrait photos."));
  MenuEntry(view, FShowDeltaTPresetBox, "optmiShowDeltaTPresetBox", QStringLiteral("Show DeltaT preset box"), true,
            QStringLiteral("Shows DeltaT preset box. I wonder about practical use cases..."));

  QMenu* options = Named(addMenu(QStringLiteral("Options")), "miOptions");
  MenuEntry(options, F30minOffsetStep, "optmi30minOffsetStep", QStringLiteral("30-min Offset step (else 60)"), true,
            QStringLiteral("Step-size when setting timezone offset."));
  MenuEntry(options, FDontLookForVLC, "optmiDontLookForVLC", QStringLiteral("Don't search VLC at startup"), true);

  QMenu* help = Named(addMenu(QStringLiteral("Help")), "miHelp");
  MenuEntry(help, FAbout, "miAbout", QStringLiteral("About"));
  // Checked before ConnectEntries runs, and setChecked emits toggled rather than triggered, so
  // this default announces nothing.
  MenuEntry(help, FTutorial1Show, "optmiTutorial1Show", QStringLiteral("Tutorial 1 callouts"), true)->setChecked(true);
}

void TMainMenu::ConnectEntries() {
  // Connections use triggered, not toggled: a click or trigger() runs them, while setChecked, as
  // used when options are restored, stays silent.
  connect(FOpenFiles, &QAction::triggered, this, &TMainMenu::OpenFilesChosen);
  connect(FExit, &QAction::triggered, this, &TMainMenu::ExitChosen);
  connect(FCopyTreeView, &QAction::triggered, this, &TMainMenu::CopyTreeviewChosen);
  connect(FViewDebugLog, &QAction::triggered, this, &TMainMenu::DebugLogChosen);
  connect(FDatesSeparators, &QAction::triggered, this, &TMainMenu::DateSeparatorsToggled);
  connect(FNonPrintAsHex, &QAction::triggered, this, &TMainMenu::NonPrintAsHexToggled);
  for (int level = 0; level < 4; ++level)
    connect(FGreyOutLevels[level], &QAction::triggered, this, [this, level] {
      // The flag is set before the signal goes out, so a receiver asking GreyOutNonFocus or
      // GreyOutColor sees the new choice. Level 2, for example, checks the submenu's action, then
      // emits GreyOutChosen(2), and GreyOutColor gives 0xC0 grey; level 0 unchecks it.
      FGreyOutNonFocus->setChecked(level != 0);
      emit GreyOutChosen(level);
    });
  connect(FNeverShowVideoPreview, &QAction::triggered, this, &TMainMenu::NeverShowPreviewToggled);
  connect(FAutoAdjustPreviewHeight, &QAction::triggered, this, &TMainMenu::AutoAdjustPreviewHeightToggled);
  connect(FShowDeltaTPresetBox, &QAction::triggered, this,
          [this] { emit ShowDeltaTPresetBoxToggled(FShowDeltaTPresetBox->isChecked()); });
  // Handled inside the class with no signal: whoever needs the step asks OffsetStepMinutes when
  // using it.
  connect(F30minOffsetStep, &QAction::triggered, this, &TMainMenu::ApplyOffsetStep);
  connect(FAbout, &QAction::triggered, this, &TMainMenu::AboutChosen);
  connect(FTutorial1Show, &QAction::triggered, this, &TMainMenu::TutorialToggled);

  // Menu hints: the hint (status tip) of the highlighted entry; a command fades it out.
  for (QMenu* menu : findChildren<QMenu*>()) {
    // The search is recursive, so the grey-out submenu is covered too. A menu added after this
    // loop would show no hints.
    connect(menu, &QMenu::hovered, this, [this](QAction* a) {
      if (!a->isSeparator()) emit HintChanged(a->statusTip());
    });
    // A command can send the empty hint twice, here and again as the menu hides, so receivers must
    // accept repeats.
    connect(menu, &QMenu::triggered, this, [this](QAction*) { emit HintChanged(QString()); });
    // A menu closed without a command (Esc, a click beside it) takes its hint along.
    connect(menu, &QMenu::aboutToHide, this, [this] { emit HintChanged(QString()); });
  }
}

bool TMainMenu::DateSeparators() const { return FDatesSeparators->isChecked(); }
bool TMainMenu::NonPrintAsHex() const { return FNonPrintAsHex->isChecked(); }
bool TMainMenu::GreyOutNonFocus() const { return FGreyOutNonFocus->isChecked(); }

// Falls through to an invalid colour at level 0 and also while no level has been chosen, so
// callers must test isValid() before painting with it.
QColor TMainMenu::GreyOutColor() const {
  if (FGreyOutLevels[1]->isChecked()) return QColor(0x80, 0x80, 0x80);
  if (FGreyOutLevels[2]->isChecked()) return QColor(0xC0, 0xC0, 0xC0);
  if (FGreyOutLevels[3]->isChecked()) return QColor(0xDA, 0xDA, 0xDA);
  return {};  // the control's own text colour
}

void TMainMenu::SelectGreyOutLevel(int level) {
  // trigger() rather than setChecked, so the submenu's flag is updated and GreyOutChosen is
  // emitted, even when the level is already the current one. A number outside the range, such as
  // -1 or 4, leaves the choice as it was.
  if (level >= 0 && level < 4) FGreyOutLevels[level]->trigger();
}

// The step is a stored copy, not read from the item on each call, so code that sets the item with
// setChecked must call this afterwards or the old step stays in force.
void TMainMenu::ApplyOffsetStep() { FOffsetStepMinutes = F30minOffsetStep->isChecked() ? 30 : 60; }
