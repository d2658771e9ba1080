// The processing page's building and wiring, its hover texts, and what the
// write-all run shows on it: the two process logs, the photo view and the
// write status of each row.
#include <QCheckBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "model/Colors.h"
#include "ui/processing/ProcessingLogic.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/ModelTexts.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/widgets/TextFader.h"

namespace {
// The gradient colour of an inactive caption, the hover texts' background.
const TColor kHoverTarget = 0x00F2E4D7;
}  // namespace

TProcessingPage::TProcessingPage(std::unique_ptr<THost> host, QWidget* parent)
    : QWidget(parent), FHost(std::move(host)) {
  setObjectName(QStringLiteral("ProcessingPage"));
  BuildControls();
  ConnectHandlers();
}

QWidget* TProcessingPage::SelectFolderButton() const { return btnSelectTargetFolder; }
QWidget* TProcessingPage::GoButton() const { return btnGoProcess; }

void TProcessingPage::BuildControls() {
  // Shown from the first photo copy of a write run on; the window places it
  // in the page's left column.
  NEW_CONTROL(FPhotoView, "Image2", QLabel, this);
  FPhotoView->setAlignment(Qt::AlignCenter);
  FPhotoView->setMinimumHeight(120);
  FPhotoView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  FPhotoHolder = Named(new THintFence(FPhotoView, this), "pnlPhotoViewHolder");
  FPhotoHolder->hide();

  auto* right = Named(new TPanel(this), "pnlRightT3");
  VBox(this, 0, 0)->addWidget(right);
  auto* v = VBox(right, 0, 2);

  auto* target = Named(new TPanel(right), "pnlTargetFolder");
  auto* t = HBox(target, 2, 4);
  t->addWidget(Named(new QLabel(QStringLiteral("Target folder:"), target), "lblTargetFolder"));
  NEW_CONTROL(edtTargetFolder, "edtTargetFolder", QLineEdit, target);
  edtTargetFolder->setReadOnly(true);
  NEW_CONTROL(btnSelectTargetFolder, "btnSelectTargetFolder", QToolButton, target);
  SpeedButton(btnSelectTargetFolder, QStringLiteral("Select folder"), QStringLiteral("Select target folder for processed files."));
  btnSelectTargetFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  btnSelectTargetFolder->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  NEW_CONTROL(btnGoProcess, "btnGoProcess", QToolButton, target);
  SpeedButton(btnGoProcess, QStringLiteral("Go"), QStringLiteral("Start processing"));
  btnGoProcess->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  btnGoProcess->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btnGoProcess->setEnabled(false);
  NEW_CONTROL(btnRevertFiles, "btnRevertFiles", QToolButton, target);
  SpeedButton(btnRevertFiles, QStringLiteral("R"), QStringLiteral("Revert modified file to original"));
  // The room of the tutorial callouts 5 and 6 in the row, beside their
  // buttons (shown with the callouts).
  auto* place5 = Named(new QWidget(target), "pnlTutHint5Place");
  auto* place6 = Named(new QWidget(target), "pnlTutHint6Place");
  place5->hide();
  place6->hide();
  t->addWidget(edtTargetFolder, 1);
  t->addWidget(place5);
  t->addWidget(btnSelectTargetFolder);
  t->addWidget(place6);
  t->addWidget(btnGoProcess);
  t->addWidget(btnRevertFiles);
  v->addWidget(target);

  auto* opts = Named(new TPanel(right), "pnlProcessOptions");
  auto* o = HBox(opts, 2, 8);
  NEW_CONTROL(optcbAddDateToFileName, "optcbAddDateToFileName", QCheckBox, QStringLiteral("Put date-time in filename"), opts);
  NEW_CONTROL(optcbReplaceExistingDateInFileName, "optcbReplaceExistingDateInFileName", QCheckBox, QStringLiteral("and REPLACE current date in filename"), opts);
  NEW_CONTROL(optcbCircumventGPbug, "optcbCircumventGPbug", QCheckBox, QStringLiteral("Prevent GP issue (*.mp4 -> *.mp4.mov)"), opts);
  NEW_CONTROL(optcbCircumventGPbugRemMP4, "optcbCircumventGPbugRemMP4", QCheckBox, QStringLiteral("also remove mp4 (*.mp4 -> *.mov)"), opts);
  for (QWidget* w : std::initializer_list<QWidget*>{optcbAddDateToFileName, optcbReplaceExistingDateInFileName,
                                                    optcbCircumventGPbug, optcbCircumventGPbugRemMP4})
    o->addWidget(w);
  o->addStretch(1);
  v->addWidget(opts);

  NEW_CONTROL(pnlNoValidTargetFolderOrange, "pnlNoValidTargetFolderOrange", TPanel, right);
  pnlNoValidTargetFolderOrange->SetColor(QColor(0xFF, 0xA5, 0x00));
  auto* nv = HBox(pnlNoValidTargetFolderOrange, 4, 0);
  NEW_CONTROL(FBannerText, "Label3", QLabel, QStringLiteral("No valid target folder."), pnlNoValidTargetFolderOrange);
  FBannerText->setWordWrap(true);
  nv->addWidget(FBannerText, 1);
  NEW_CONTROL(FBannerCountdown, "Label10", QLabel, pnlNoValidTargetFolderOrange);
  nv->addWidget(FBannerCountdown);
  pnlNoValidTargetFolderOrange->hide();
  v->addWidget(pnlNoValidTargetFolderOrange);

  NEW_CONTROL(pnlShowDisabledGoButtonInfo, "pnlShowDisabledGoButtonInfo", TPanel, right);
  auto* di = HBox(pnlShowDisabledGoButtonInfo, 2, 4);
  NEW_CONTROL(FDisabledGoInfoIcon, "Image12", QLabel, pnlShowDisabledGoButtonInfo);
  FDisabledGoInfoIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
  auto* whyDisabled = Named(new QLabel(QStringLiteral("Why is Go disabled?"), pnlShowDisabledGoButtonInfo),
                            "lblDisabledGoButtonInfo");
  NEW_CONTROL(memDisabledGoButtonInfo1, "memDisabledGoButtonInfo1", QPlainTextEdit, pnlShowDisabledGoButtonInfo);
  memDisabledGoButtonInfo1->setReadOnly(true);
  memDisabledGoButtonInfo1->setFrameShape(QFrame::NoFrame);
  memDisabledGoButtonInfo1->setPlainText(
      QStringLiteral("The Go button is enabled when files are loaded and a valid target folder is selected."));
  memDisabledGoButtonInfo1->setMaximumHeight(48);
  NEW_CONTROL(memDisabledGoButtonInfo2, "memDisabledGoButtonInfo2", QPlainTextEdit, pnlShowDisabledGoButtonInfo);
  memDisabledGoButtonInfo2->setReadOnly(true);
  memDisabledGoButtonInfo2->setFrameShape(QFrame::NoFrame);
  memDisabledGoButtonInfo2->setPlainText(
      QStringLiteral("The target folder must exist, be writable and differ from the source folders."));
  memDisabledGoButtonInfo2->setMaximumHeight(48);
  di->addWidget(FDisabledGoInfoIcon);
  di->addWidget(whyDisabled);
  di->addWidget(memDisabledGoButtonInfo1, 1);
  di->addWidget(memDisabledGoButtonInfo2, 1);
  // The panel keeps its room while hidden: every run disables Go, and a panel
  // that came and went would move the lists below it down at the run's start
  // and up again at its end, painting them whole both times.
  QSizePolicy keepRoom = pnlShowDisabledGoButtonInfo->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  pnlShowDisabledGoButtonInfo->setSizePolicy(keepRoom);
  v->addWidget(pnlShowDisabledGoButtonInfo);

  auto* lists = Named(new QSplitter(Qt::Vertical, right), "SplitterProcess");
  NEW_CONTROL(sgProcessList, "sgProcessList", TStringGrid, lists);
  // A file grid as the others: a click selects its file's row, Delete removes the selected rows' files.
  sgProcessList->setSelectionBehavior(QAbstractItemView::SelectRows);
  sgProcessList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  NEW_CONTROL(sgProcessWarnings, "sgProcessWarnings", TStringGrid, lists);
  auto* logs = Named(new QSplitter(Qt::Horizontal, lists), "SplitterProcessLogs");
  NEW_CONTROL(memProcessLogSuccess, "memProcessLogSuccess", QPlainTextEdit, logs);
  memProcessLogSuccess->setReadOnly(true);
  memProcessLogSuccess->setPlaceholderText(QStringLiteral("Process log"));
  NEW_CONTROL(memProcessLogErrors, "memProcessLogErrors", QPlainTextEdit, logs);
  memProcessLogErrors->setReadOnly(true);
  memProcessLogErrors->setPlaceholderText(QStringLiteral("Errors"));
  logs->addWidget(memProcessLogSuccess);
  logs->addWidget(memProcessLogErrors);
  lists->addWidget(sgProcessList);
  lists->addWidget(sgProcessWarnings);
  lists->addWidget(logs);
  lists->setSizes({300, 120, 160});
  v->addWidget(lists, 1);

  NEW_CONTROL(FTargetFolderWatch, "ttCheckDeletedFilesTargetFolder", QTimer, this);
  FTargetFolderWatch->setInterval(400);
  NEW_CONTROL(FBannerTimer, "tmrOpenProcessedFilesTimer", QTimer, this);
  FBannerTimer->setInterval(1000);
}

void TProcessingPage::ConnectHandlers() {
  connect(btnSelectTargetFolder, &QToolButton::clicked, this, &TProcessingPage::OnSelectTargetFolderClick);
  connect(btnGoProcess, &QToolButton::clicked, this, &TProcessingPage::Go);
  connect(btnRevertFiles, &QToolButton::clicked, this, &TProcessingPage::Revert);
  connect(optcbCircumventGPbug, &QCheckBox::toggled, this, &TProcessingPage::optcbCircumventGPbugChange);
  connect(optcbCircumventGPbugRemMP4, &QCheckBox::toggled, this, &TProcessingPage::optcbCircumventGPbugChange);
  connect(optcbAddDateToFileName, &QCheckBox::toggled, this, &TProcessingPage::optcbAddDateToFileNameChange);
  connect(optcbReplaceExistingDateInFileName, &QCheckBox::toggled, this,
          &TProcessingPage::optcbReplaceExistingDateInFileNameChange);
  // The refining boxes start as their handlers leave them: the settings
  // change a box only when it holds another state.
  optcbReplaceExistingDateInFileName->setEnabled(optcbAddDateToFileName->isChecked());
  optcbCircumventGPbugRemMP4->setEnabled(optcbCircumventGPbug->isChecked());
  connect(FTargetFolderWatch, &QTimer::timeout, this, &TProcessingPage::TargetFolderWatchTick);
  connect(FBannerTimer, &QTimer::timeout, this, &TProcessingPage::CountDownBanner);
  for (QWidget* w : std::initializer_list<QWidget*>{memDisabledGoButtonInfo1, memDisabledGoButtonInfo2, FBannerText,
                                                    FDisabledGoInfoIcon})
    w->installEventFilter(this);
}

// ---- hover texts ----

// The texts of the disabled-Go info and of the banner fade in while the
// mouse is over them; the info icon fades in the reason.
bool TProcessingPage::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Enter || type == QEvent::Leave) {
    const bool enter = type == QEvent::Enter;
    if (watched == memDisabledGoButtonInfo1 || watched == memDisabledGoButtonInfo2 || watched == FBannerText)
      FadeMemoText(static_cast<QWidget*>(watched), enter, kHoverTarget);
    else if (watched == FDisabledGoInfoIcon)
      FadeMemoText(memDisabledGoButtonInfo2, enter, kHoverTarget);
  }
  return QWidget::eventFilter(watched, event);
}

void TProcessingPage::StyleDisabledGoInfo() {
  for (QPlainTextEdit* memo : {memDisabledGoButtonInfo1, memDisabledGoButtonInfo2}) {
    // The text in the memo's own background darkened by 20 percent.
    QPalette p = memo->palette();
    const QColor base = p.color(QPalette::Base);
    const TColor dark = DarkenColor(TColor(base.red()) | TColor(base.green()) << 8 | TColor(base.blue()) << 16, 20);
    p.setColor(QPalette::Text, QColor(int(dark & 0xFF), int(dark >> 8 & 0xFF), int(dark >> 16 & 0xFF)));
    memo->setPalette(p);
  }
}

// ---- process logs ----

void TProcessingPage::ProcessLogSuccess(const std::string& line) { memProcessLogSuccess->appendPlainText(Text(line)); }

void TProcessingPage::ProcessLogError(const std::string& line) {
  memProcessLogErrors->appendPlainText(Text(line));
  ++FProcessLogErrors;
}

void TProcessingPage::AppendProcessLogLines(std::string_view successText, int successLines,
                                            std::string_view errorText, int errorLines) {
  if (successLines > 0) memProcessLogSuccess->appendPlainText(Text(successText));
  if (errorLines > 0) {
    memProcessLogErrors->appendPlainText(Text(errorText));
    FProcessLogErrors += errorLines;
  }
}

void TProcessingPage::ClearProcessLogs() {
  memProcessLogSuccess->clear();
  memProcessLogErrors->clear();
  FProcessLogErrors = 0;
}

// ---- photo view ----

QWidget* TProcessingPage::PhotoView() const { return FPhotoHolder; }

// An empty view is left alone: a clear lays out and paints it again.
void TProcessingPage::ClearPhotoView() {
  if (!FPhotoView->pixmap().isNull() || !FPhotoView->text().isEmpty()) FPhotoView->clear();
}

void TProcessingPage::HidePhotoView() {
  ClearPhotoView();
  FPhotoHolder->hide();
}

void TProcessingPage::ShowPhotoView(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) return;
  ShowPhotoView(QImage(rgb.data(), width, height, width * 3, QImage::Format_RGB888));
}

void TProcessingPage::ShowPhotoView(const QImage& image) {
  if (image.isNull()) return;
  if (FPhotoHolder->isHidden()) {
    FPhotoHolder->show();
    if (QLayout* column = FPhotoHolder->parentWidget()->layout()) column->activate();
  }
  // Fitted into the view, never enlarged past its own size.
  QPixmap picture = QPixmap::fromImage(image);  // a copy: the bytes are the caller's
  const QSize room = FPhotoView->size();
  if (!room.isEmpty() && (picture.width() > room.width() || picture.height() > room.height()))
    picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  FPhotoView->setPixmap(picture);  // painted at the next pump of the queue
}

// ---- write status ----

void TProcessingPage::SetWriteStatus(int32_t fileID, const char* status) {
  // The list holds each file once: its row is looked up, not searched for.
  const int row = sgProcessList->FindRowByID(fileID);
  if (row >= 1) sgProcessList->SetCells(5, row, QString::fromLatin1(status));
}

void TProcessingPage::MarkUnreachedRowsNotWritten() {
  for (int r = 1; r < sgProcessList->RowCount(); ++r)
    if (sgProcessList->Cells(5, r) == QLatin1String(kWriteStatusQueued))
      sgProcessList->SetCells(5, r, QString::fromLatin1(kWriteStatusNotWritten));
}
