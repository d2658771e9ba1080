// The preview's life and transport: the player and its failure notice, the
// delayed start when the current file changes, the transport buttons, the
// position slider, the volume knob and the option that switches the
// preview off.
#include "ui/viewer/Preview.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QCoreApplication>
#include <QDial>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "model/MediaFile.h"
#include "platform/LibVlc.h"
#include "ui/viewer/VideoPreview.h"
#include "ui/viewer/VideoPreviewLogic.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/ModelTexts.h"

namespace {

bool PlayFile(TVideoPreview& player, const TMP4File& file) {
  uint32_t shownWidth = 0, shownHeight = 0, w = 0, h = 0;
  ShownPictureSize(file, shownWidth, shownHeight);
  PreviewFrameSize(shownWidth, shownHeight, file.IsMP4 ? file.PixelAspect : 1.0, w, h);
  // A video's picture may come turned (its track header's quarter turn):
  // the player turns the frame size with it.
  return file.IsMP4 ? player.Play(Text(file.FileName), w, h, shownWidth, shownHeight)
                    : player.ShowPhoto(Text(file.FileName), w, h);
}

QColor FromTColor(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

}  // namespace

QString MissingLibVlcNotice(const QString& libraryFile) {
  return QStringLiteral("The VLC library \"") + libraryFile +
         QStringLiteral("\" could not be opened: no preview, everything else works.\n"
                        "On Debian and Ubuntu it comes with the package \"libvlc5\" (and \"vlc-plugin-base\" "
                        "for the decoders): sudo apt install libvlc5 vlc-plugin-base");
}

TPreview::TPreview(std::unique_ptr<THost> host, QWidget* window) : QObject(window), FHost(std::move(host)) {
  FPlayer = Named(new TVideoPreview(window), "vlcPlayer");
  FPlayer->hide();
  BuildControlBar(window);
  FDelay = Named(new QTimer(this), "tmrVideoDelay");
  FDelay->setSingleShot(true);
  FDelay->setInterval(50);
  ConnectHandlers();
}

TPreview::~TPreview() = default;

QWidget* TPreview::Player() const { return FPlayer; }

void TPreview::ConnectHandlers() {
  connect(FPlayer, &TVideoPreview::MediaPlayerOpening, this, &TPreview::OnPlayerOpening);
  connect(FPlayer, &TVideoPreview::MediaPlayerLengthChanged, this, &TPreview::OnLengthChanged);
  connect(FPlayer, &TVideoPreview::MediaPlayerTimeChanged, this, &TPreview::OnTimeChanged);
  connect(FPlayer, &TVideoPreview::MediaPlayerEndReached, this, &TPreview::OnEndReached);
  connect(FPlayer, &TVideoPreview::MediaPlayerEncounteredError, this, &TPreview::OnPlayerError);
  connect(FDelay, &QTimer::timeout, this, &TPreview::OnDelayElapsed);
  connect(FPlayPause, &QToolButton::clicked, this, &TPreview::PlayPauseClick);
  connect(FStop, &QToolButton::clicked, this, &TPreview::StopClick);
  connect(FSkipToStart, &QToolButton::clicked, this, &TPreview::SkipToStartClick);
  // The repeat button toggles itself; the end of a video asks it.
  connect(FBar, &TPanel::Resized, this, &TPreview::FitControlBar);
  // The volume knob is dragged up and down (not turned); the slider notes
  // when the user holds it.
  FVolume->installEventFilter(this);
  FPosition->installEventFilter(this);
}

bool TPreview::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if (watched == FBar) {
    if (type == QEvent::ParentChange) FitControlBar();  // its new holder takes its height
    return false;
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const int y = qRound(mouse->globalPosition().y());
  if (watched == FVolume) {
    if (!FVolume->isEnabled()) return true;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) VolumePressed(y);
    else if (type == QEvent::MouseMove) VolumeDragged(y);
    else VolumeReleased();
    return true;  // the knob follows the drag, not the angle
  }
  if (watched == FPosition) {
    if (type == QEvent::MouseButtonPress) SliderPressed();
    // The release is handled after the slider has taken its new position.
    if (type == QEvent::MouseButtonRelease)
      QMetaObject::invokeMethod(this, &TPreview::SliderReleased, Qt::QueuedConnection);
  }
  return false;
}

// ---- life of the player ----

void TPreview::CreatePlayer() {
  FVlcAvailable = true;
  const QScopedValueRollback<bool> creating(FCreatingPlayer, true);
  FPlayer->CreateMediaPlayer();
}

void TPreview::StopAtShutdown() {
  FDelay->stop();
  if (FPlayer->IsReady()) FPlayer->Stop(1000);
}

void TPreview::OnPlayerError(const QString& text) {
  // Only the library's start can tell that it is missing: a file's report
  // holds the file's name, which may hold any words.
  if (FCreatingPlayer && text.contains(QStringLiteral("not found"), Qt::CaseInsensitive)) {
    FVlcAvailable = false;
    FHost->NoticeMissingLibVlc(MissingLibVlcNotice(Text(LibVlcFileName())));
    return;
  }
  // A file the player cannot open or decode: said on the message line, the
  // preview stays black.
  FHost->ShowMessageLine(text.isEmpty() ? QStringLiteral("VLC could not play the file") : text);
}

void TPreview::OnPlayerOpening() {
  if (FPlayer->IsReady()) FPlayer->SetVolume(FVolume->value());
}

void TPreview::OnLengthChanged(qint64 milliseconds) {
  if (!CurrentFileIsVideo()) return;  // news of a video that has left
  if (FPlayer->IsReady()) FPosition->setMaximum(int(std::clamp<qint64>(milliseconds, 0, INT_MAX)));
}

void TPreview::OnTimeChanged(qint64 milliseconds) {
  if (!CurrentFileIsVideo()) return;
  if (FPosition->property("tag").toInt() == 0) FPosition->setValue(int(std::clamp<qint64>(milliseconds, 0, INT_MAX)));
  if (FPlayer->IsReady()) {
    FTime->setText(FPlayer->PositionText());
    FPosition->setToolTip(FTime->text());
  }
}

void TPreview::OnEndReached() {
  // A photo ends after its short image time and keeps its frame; a video
  // starts again while repeat is down.
  const TMP4File* file = FHost->CurrentFile();
  if (file && file->IsMP4 && FPlayer->IsReady() && FRepeat->isChecked()) PlayFile(*FPlayer, *file);
}

// ---- the current file and the delayed start ----

void TPreview::FollowCurrentFile() {
  if (!FHost->CurrentFile()) FPlayer->ClearPicture();
  // Without a current video there is no position: the slider and the time
  // label let go of the last video's (the player's events still in the
  // queue for it are left out, see CurrentFileIsVideo).
  if (!CurrentFileIsVideo()) ShowNoPosition();
  FollowPage(FHost->CurrentPage());
}

bool TPreview::CurrentFileIsVideo() const {
  const TMP4File* file = FHost->CurrentFile();
  return file && file->IsMP4;
}

void TPreview::ShowNoPosition() {
  FPosition->setMaximum(0);  // the value follows to 0
  FTime->setText(Text(VlcPositionText(0)));
  FPosition->setToolTip(FTime->text());
}

void TPreview::FollowPage(int page) {
  EnablePlayerControls();
  FitPage(page);
}

void TPreview::StartPreviewDelayed() {
  FDelay->stop();
  FDelay->start();
}

void TPreview::StopForRemoval() {
  FDelay->stop();
  if (FPlayer->IsReady()) FPlayer->Stop(1000);
}

void TPreview::OnDelayElapsed() {
  const TMP4File* file = FHost->CurrentFile();
  if (!file || !FVlcAvailable || !FPlayer->IsReady()) return;
  if (FHost->NeverShowPreview() || !QFileInfo::exists(Text(file->FileName))) {
    // No preview of this file, and none of the file before stays on show
    // (its last frame, or a file the user played while previews are off).
    FPlayer->Stop(1000);
    FPlayer->ClearPicture();
    return;
  }
  EnsurePlayerHandle();
  file = FHost->CurrentFile();  // the page switches pump the queue
  if (!file) return;
  FPosition->setValue(0);
  // The time starts there too: a file kept paused at its start reports no
  // time, and the place the file before stood at is not this one's.
  FTime->setText(Text(VlcPositionText(0)));
  FPosition->setToolTip(FTime->text());
  PlayFile(*FPlayer, *file);
  if (PlayState() == 0) FPlayer->Pause();
}

void TPreview::EnsurePlayerHandle() {
  if (!FFirstPreview) return;
  // The player goes into the holders from its first preview on: the
  // parking page and back place it in the page's holder. The trip takes
  // the grids along, and the focus with them: it goes back to the control
  // the user had it in (the grid just clicked, for its keys).
  const QPointer<QWidget> focused = QApplication::focusWidget();
  const int noted = FHost->CurrentPage();
  FHost->ShowPage(6);
  QCoreApplication::processEvents();
  FHost->DebugLog("Getting handle for vlcplayer");
  FFirstPreview = false;
  FHost->ShowPage(noted);
  QCoreApplication::processEvents();
  if (focused && focused->isVisible() && !focused->hasFocus()) focused->setFocus(Qt::OtherFocusReason);
}

void TPreview::EnablePlayerControls() {
  const TMP4File* file = FHost->CurrentFile();
  const bool on = file && file->IsMP4;
  for (QWidget* w : std::initializer_list<QWidget*>{FRepeat, FPlayPause, FStop, FFastBackward, FFastForward,
                                                    FSkipToStart, FVolume, FTime, FPosition})
    w->setEnabled(on);
  // Colours as $00BBGGRR: the slider's knob, the knob's line and its face.
  const QColor knob = FromTColor(on ? 0xFFD2A6 : 0x808080);
  const QColor line = FromTColor(on ? 0xFFFF00 : 0x808080);
  const QColor face = FromTColor(on ? 0x9B4E00 : 0x808080);
  QPalette sp = FPosition->palette();
  sp.setColor(QPalette::Button, knob);
  FPosition->setPalette(sp);
  QPalette dp = FVolume->palette();
  dp.setColor(QPalette::Highlight, line);
  dp.setColor(QPalette::Button, face);
  FVolume->setPalette(dp);
}

// ---- transport ----

int TPreview::PlayState() const { return FPlayPause->property("imageIndex").toInt(); }

void TPreview::SetPlayState(int state) {
  FPlayPause->setProperty("imageIndex", state);
  FPlayPause->setIcon(FPlayPause->style()->standardIcon(state == 2 ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

void TPreview::PlayPauseClick() {
  const TMP4File* file = FHost->CurrentFile();
  if (!file || !FPlayer->IsReady()) return;
  if (PlayState() == 2) {
    SetPlayState(0);
    FPlayer->Pause();
  } else {
    SetPlayState(2);
    FPlayer->Resume();
  }
  if (FPlayer->StateName() == QLatin1String("Stopped") && PlayState() == 2) PlayFile(*FPlayer, *file);
}

void TPreview::StopClick() {
  if (FPlayer->IsReady()) FPlayer->Stop(1000);
}

void TPreview::SkipToStartClick() {
  const TMP4File* file = FHost->CurrentFile();
  if (file && !file->FileName.empty() && FPlayer->IsReady()) PlayFile(*FPlayer, *file);
}

void TPreview::SliderPressed() { FPosition->setProperty("tag", 1); }

void TPreview::SliderReleased() {
  if (!FPlayer->IsReady()) return;
  const int64_t target = SliderSeekMilliseconds(FPosition->value());
  FPlayer->SetPosition(target);
  FPosition->setProperty("tag", 0);
  // A paused player reports no time change: the label shows the place sought.
  FTime->setText(Text(VlcPositionText(target)));
}

// ---- volume ----

void TPreview::VolumePressed(int y) {
  FVolumeDragStartY = y;
  FVolume->setProperty("tag", FVolume->value());
  FVolumeDragging = true;
}

void TPreview::VolumeDragged(int y) {
  if (!FVolumeDragging) return;
  FVolume->setValue(VolumeAfterDrag(FVolume->property("tag").toInt(), FVolumeDragStartY, y));
  if (FPlayer->IsReady()) FPlayer->SetVolume(FVolume->value());
}

void TPreview::VolumeReleased() { FVolumeDragging = false; }

int TPreview::Volume() const { return FVolume->value(); }

void TPreview::SetVolume(int value) { FVolume->setValue(value); }

// ---- the preview toggles and "Never show video preview" ----

void TPreview::TogglePreview(const TPage& page) {
  const bool show = page.Toggle->isChecked();
  const bool wasShown = !page.Video->isHidden();
  page.Video->setVisible(show);
  page.Controls->setVisible(show);
  if (FPlayer->IsReady() && wasShown && !show && FPlayer->CanPause() && PlayState() == 2)
    PlayPauseClick();  // hiding a playing preview pauses it
}

void TPreview::SetNeverShow(bool never) {
  for (const TPage& page : FPages) {
    if (!page.Toggle) continue;
    page.Toggle->setChecked(!never);
    TogglePreview(page);
    page.Toggle->setEnabled(!never);
  }
  if (never && FPlayer->IsReady()) FPlayer->Stop(100);
}
