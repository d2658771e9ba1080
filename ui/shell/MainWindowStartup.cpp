// The life of the main window: creation, first show, close and destruction,
// the choice of the configuration folder, and the wiring of the handlers.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QBoxLayout>
#include <QDial>
#include <QDialog>
#include <QPushButton>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "model/Colors.h"
#include "model/FileAttributes.h"
#include "model/MediaFile.h"
#include "ui/shell/Dialogs.h"
#include "ui/shell/IniSettings.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/MainWindow.h"
#include "ui/shell/MainMenu.h"
#include "ui/locations/LocationsPage.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/dates/DatesPage.h"
#include "ui/shell/MainWindowFolders.h"
#include "ui/widgets/Panels.h"
#include "ui/shell/MenuHintWindow.h"
#include "ui/shell/DebugLogWindow.h"
#include "ui/shell/SpecialOptionsDialog.h"
#include "ui/shell/ColumnViews.h"
#include "ui/shell/DataTables.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/viewer/Preview.h"

#ifndef VELTRANO_VERSION_TEXT
// Used only when the build defines no version text of its own. It has to be a string literal,
// because FormCreate joins it to "Veltrano " at compile time.
#define VELTRANO_VERSION_TEXT "0.1.0.0"
#endif

namespace {

// An empty name stays empty, so that "no folder" never turns into "/", the root. "/a/b" becomes
// "/a/b/", and callers can append a file name directly.
QString WithSlash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
  return folder + QLatin1Char('/');
}

}  // namespace

// The program's own folder wins if it can be written to; otherwise the second folder is used and
// created when it is missing. An empty result means that neither will do.
QString TForm1::FindConfigFolder(const QString& programFolder, const QString& appConfigFolder) {
  if (IsFolderWritable(programFolder)) return WithSlash(programFolder);
  if (!appConfigFolder.isEmpty() && QDir().mkpath(appConfigFolder) && IsFolderWritable(appConfigFolder))
    return WithSlash(appConfigFolder);
  return QString();
}

// A folder given by the caller, or else by the environment variable, is binding: if it cannot be
// made or written to, the standard places are not tried and FConfigFolder stays empty.
void TForm1::ChooseConfigFolder() {
  FConfigFolder.clear();
  QString given = FConfigFolderGiven;
  if (given.isEmpty()) given = qEnvironmentVariable("VELTRANO_CONFIG_DIR");
  if (!given.isEmpty()) {
    // The absolute path keeps a relative name pointing at the same folder if the working directory
    // changes later.
    if (QDir().mkpath(given) && IsFolderWritable(given)) FConfigFolder = WithSlash(QDir(given).absolutePath());
  } else {
    FConfigFolder = FindConfigFolder(QCoreApplication::applicationDirPath(),
                                     QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
  }
  if (FConfigFolder.isEmpty())
    ShowMessageLine(QStringLiteral("I cannot find a place to store settings..."), 0, true);
}

void TForm1::RequestTerminate() {
  // Queued, so that a request made before the event loop runs still ends it.
  FTerminateRequested = true;
  // The caller runs on after this call; FormShow tests the flag to leave out the disclaimer.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// The order matters: the configuration folder is chosen before the tables are loaded, and the
// column table is loaded before the column views read it.
void TForm1::FormCreate() {
  qApp->installEventFilter(this);  // key preview (menu hints are wired in ConnectHandlers)
  FVersionText = QStringLiteral("Veltrano " VELTRANO_VERSION_TEXT);
  const QFont f = font();
  // pointSize() is -1 for a font sized in pixels, so the size is then worked out from the screen:
  // 16 pixels at 96 dpi give 16 * 72 / 96 = 12 points. The max() prevents a division by zero.
  FBaseFontSize = f.pointSize() > 0 ? f.pointSize() : qRound(f.pixelSize() * 72.0 / std::max(1, logicalDpiY()));
  StyleCaptionLabels();
  StyleSplitters();
  setWindowTitle(FVersionText);
  ChooseConfigFolder();
  // Mend: without a configuration folder no layout file is read or written.
  FLayoutFileName = FConfigFolder.isEmpty() ? QString() : FConfigFolder + QStringLiteral("WINLAYOUT.INI");

  FDataTables->LoadGeotagPresets(FLocationsPage->PresetTable());
  FLocationsPage->PreparePresetList();
  FDataTables->LoadNikonTags();
  FDataTables->LoadMetadataKeys();
  FDataTables->LoadDeltaTPresets(FDatesPage->PresetTable());
  FDataTables->LoadMainGridColumns();

  FColumnViews->LoadColumnTable(FDataTables->MainGridColumns());

  FFileList = std::make_unique<TMP4List>();
  ShadowPagecontrol->tabBar()->hide();
  FSettingsFileName = GetSettingsFileName(*this);

  FTimeSourceHeader = new TCheckBoxHeader(this);  // owned by the window
  FTimeSourceHeader->SetPanel(pnlSGCheckBoxes1);
  FTimeSourceHeader->SetGrid(sgMain);
  FLocationsPage->AttachSourceBoxes(pnlSGCheckBoxes2, sgMain);

  // The defaults go in first, so that whatever LoadSettings sets afterwards stands.
  FColumnViews->SetDefaultColumnVisibilities(ShadowPagecontrol->currentIndex());
  LoadSettings(*this, FSettingsFileName);
  TabButton6->hide();
  TabButton7->hide();
  btnSpecialOptions->hide();
  // Pending events are delivered here, so handlers can run before FormCreate returns.
  QCoreApplication::processEvents();
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event each time the window is shown again; the layout is restored and FormShow
  // queued only for the first.
  if (FShownOnce) return;
  FShownOnce = true;
  RestoreLayout();
  FitWindowIntoScreen(*this);  // a stored or default size larger than the screen
  // The first show's work runs from the event loop, with the window on screen.
  QMetaObject::invokeMethod(this, &TForm1::FormShow, Qt::QueuedConnection);
}

void TForm1::FormShow() {
  FitWindowIntoScreen(*this);  // again, now that the frame's size is known
  if (FMenuHintWindow) FMenuHintWindow->AttachToMainWindow(this);
  LoadSettings(*this, FSettingsFileName);
  FMainMenu->SelectGreyOutLevel(1);
  DoShowSplash();
  FPreview->CreatePlayer();  // a missing libVLC is told once here
  FDatesPage->ClosePresetList();
  // ShowTab arranges the shared controls only when the page changes. Going to page 5 and back
  // forces that: with page 0 noted, the second call moves the grid and the player into page 0's
  // holders.
  const int noted = CurrentPage();
  ShowTab(5);
  ShowTab(noted);
  ApplyNeverShowPreview();
  ttCheckDeletedFiles->start();
  FMetadataPage->BuildMetaKeyCombos();  // a faulty key table ends the program here
  FProcessingPage->StartTargetFolderWatch();
  // When the end has already been requested, the question is left out, and the input block set by
  // DoShowSplash stays on until the program quits.
  if (!optDisclaimerAgreed && !FTerminateRequested) {
    DoShowDisclaimer();
    if (!optDisclaimerAgreed) {
      Dialogs::ShowMessage(this, QStringLiteral("Sorry, can only continue when you agree...Shutting down now."));
      // The quit is only queued, so the rest of FormShow still runs.
      RequestTerminate();
    }
  }
  TimerShowInitialDialog->start();
  PlaceTutorialCallouts();
  FontSizeStepChange();
  FProcessingPage->StyleDisabledGoInfo();
  FDatesPage->ApplyPresetBoxOption(Option("optmiShowDeltaTPresetBox"));
  FFormShowDone = true;
}

void TForm1::TimerShowInitialDialogTimer() {
  // A QTimer repeats unless told otherwise; stopping it before the dialog opens keeps the message
  // from coming again.
  TimerShowInitialDialog->stop();
  if (Option("optmiTutorial1Show"))
    Dialogs::ShowInformation(this, QStringLiteral("About tutorial callouts"),
                             QStringLiteral("Current mode is showing tutorial tips.\n\rYou can switch this of "
                                            "under the Help menu item."));
}

bool TForm1::FormCloseQuery() {
  if (!FBusyProcessing) return true;
  InfoDialog(QStringLiteral("Sorry, busy processing, cannot close. Use Esc to stop processing."), false);
  return false;
}

// The menu's Exit also ends up here through close(), so the busy check covers both ways out. An
// ignored event leaves the window open with nothing stored.
void TForm1::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

// Only the layout is written here; the settings are saved later, in FormDestroy.
void TForm1::FormClose() {
  FDatesPage->EndPresetNameEdit();
  FLocationsPage->EndPresetEdits();
  FDebugLogWindow->close();
  StoreLayout();
}

// The flag makes a second call harmless. Settings are saved first, while the files and the
// controls are still there.
void TForm1::FormDestroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  FPreview->StopAtShutdown();
  // The tests run left to right, so SaveSettings is not tried without a writable folder.
  const bool saved = !FConfigFolder.isEmpty() && IsFolderWritable(FConfigFolder) &&
                     SaveSettings(*this, FSettingsFileName);
  if (!saved) Dialogs::ShowMessage(this, QStringLiteral("Sorry, I could not write setting file in ") + FConfigFolder);
  FColumnViews->Clear();
  emit FileListChanged();  // the views over the files' boxes let go before the files go
  // Cleared before the list goes, so that it never points to a freed file.
  FCurrentFile = nullptr;
  FFileList.reset();
  // Deleting a child takes it off its parent's list, so the window does not delete it a second
  // time.
  delete FTimeSourceHeader;
  FTimeSourceHeader = nullptr;
  qApp->removeEventFilter(this);
}

void TForm1::RestoreLayout() { ReadWindowLayout(*this, FLayoutFileName); }

// Without a layout file name nothing is written and nothing is reported; only a failed write is.
void TForm1::StoreLayout() {
  if (!FLayoutFileName.isEmpty() && !WriteWindowLayout(*this, FLayoutFileName))
    ShowMessageLine(QStringLiteral("Could not write ") + FLayoutFileName, 0, true);
}

void TForm1::ConnectHandlers() {
  connect(TimerShowInitialDialog, &QTimer::timeout, this, &TForm1::TimerShowInitialDialogTimer);

  // The "tag" property must hold the button's page index. A button without one would open page 0,
  // since an unset property reads as 0.
  for (QToolButton* b : {TabButton0, TabButton1, TabButton2, TabButton3, TabButton4, TabButton5, TabButton6,
                         TabButton7})
    connect(b, &QToolButton::clicked, this, [this, b] { MainTABButtonClick(b->property("tag").toInt()); });
  connect(btnSpecialOptions, &QToolButton::clicked, FSpecialOptions, &TSpecialOptionsDialog::ShowModal);
  connect(spinFontSizeStep, &QSpinBox::valueChanged, this, &TForm1::FontSizeStepChange);

  connect(FMainMenu, &TMainMenu::ExitChosen, this, &QWidget::close);
  connect(FMainMenu, &TMainMenu::DebugLogChosen, this, &TForm1::actViewDebugLogExecute);
  connect(FMainMenu, &TMainMenu::TutorialToggled, this, &TForm1::PlaceTutorialCallouts);
  connect(FMainMenu, &TMainMenu::AboutChosen, this, &TForm1::DoShowAbout);

  for (TPanel* p : {pnlLeftT0, pnlLeftT1, pnlLeftT2, pnlLeftT3, pnlLeftT4, pnlLeftT5})
    connect(p, &TPanel::Resized, this, [this, p] {
      // Panels on hidden pages can be resized too; only the one on screen may set the width.
      if (p->isVisible()) SetFillPanelWidthEqualToLeft(p);
    });

  // Menu hints: the hint of the highlighted entry; a command fades it out.
  connect(FMainMenu, &TMainMenu::HintChanged, this, &TForm1::ShowMenuHint);
}
