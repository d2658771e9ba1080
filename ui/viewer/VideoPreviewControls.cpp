// The window's side of the preview: the player's life and failure notice,
// the delayed start when the current file changes, the transport controls,
// the volume knob, the position slider and the options that switch the
// preview off.
#include "ui/viewer/VideoPreviewControls.h"

#include <algorithm>
#include <climits>

#include <QAction>
#include <QCoreApplication>
#include <QDial>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "model/MediaFile.h"
#include "platform/LibVlc.h"
#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/viewer/VideoPreview.h"
#include "ui/viewer/VideoPreviewLogic.h"

namespace {

// Plays the file at the size PreviewFrameSize works out. The pixel aspect counts only for MP4
// files; others are taken as having square pixels. A 1920 x 1080 picture with aspect 1.0 is scaled
// by 0.5 to 960 x 540.
bool PlayFile(TVideoPreview& player, const TMP4File& file) {
  uint32_t w = 0, h = 0;
  PreviewFrameSize(file.Width, file.Height, file.IsMP4 ? file.PixelAspect : 1.0, w, h);
  return player.Play(QString::fromStdString(file.FileName), w, h);
}

// The lowest byte is red: 0xFFD2A6 gives red 0xA6, green 0xD2 and blue 0xFF.
QColor FromTColor(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

// Watches the volume knob and the position slider. Returning true keeps an event from the widget,
// which is how the knob's own turning is replaced; returning false lets the slider go on moving
// itself.
class TPreviewMouseHandler : public QObject {
 public:
  TPreviewMouseHandler(TForm1& form) : QObject(&form), FForm(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
      return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Screen coordinates, since the drag is measured as the difference between two y values and
    // must not depend on where the knob stands.
    const int y = qRound(mouse->globalPosition().y());
    if (watched == FForm.rpbVolume) {
      if (!FForm.rpbVolume->isEnabled()) return true;
      // Qt sends a double click in place of the second press, so it has to begin a drag too;
      // otherwise the moves after it would be ignored.
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) FForm.rpbVolumeMouseDown(y);
      else if (type == QEvent::MouseMove) FForm.rpbVolumeMouseMove(y);
      else FForm.rpbVolumeMouseUp();
      return true;  // the knob follows the drag, not the angle
    }
    if (watched == FForm.trkPosition2) {
      if (type == QEvent::MouseButtonPress) FForm.trkPosition2MouseDown();
      // The release is handled after the slider has taken its new position.
      if (type == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(&FForm, [f = &FForm] { f->trkPosition2MouseUp(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  TForm1& FForm;
};

}  // namespace

void InstallPreviewMouseHandlers(TForm1& form) {
  // Both controls must exist by now. One handler serves the two, and the form owns it as its
  // parent.
  auto* handler = new TPreviewMouseHandler(form);
  form.rpbVolume->installEventFilter(handler);
  form.trkPosition2->installEventFilter(handler);
}

// ---- life of the player ----

void TForm1::CreateVideoPlayer() {
  // Set before the call because the failure signal can come while CreateMediaPlayer runs; set
  // afterwards, it could overwrite the false stored by the error handler.
  FVlcAvailable = true;
  FVideoPreview->CreateMediaPlayer();
}

void TForm1::StopVideoPlayerAtShutdown() {
  // The timer goes first, so that no delayed start can begin playing after the stop.
  tmrVideoDelay->stop();
  if (FVideoPreview && FVideoPreview->IsReady()) FVideoPreview->Stop(1000);
}

void TForm1::vlcPlayerMediaPlayerEncounteredError(const QString& text) {
  // A text with "not found" is taken as a missing library. FVlcAvailable then goes down, and
  // tmrVideoDelayTriggered returns early from there on.
  if (text.contains(QStringLiteral("not found"), Qt::CaseInsensitive)) {
    FVlcAvailable = false;
    if (!optmiDontLookForVLC->isChecked()) {
      const bool dontShowAgain =
          InfoDialog(MissingLibVlcNotice(QString::fromStdString(LibVlcFileName())), true);
      // The answer is kept in the menu option itself, which is asked above before the notice is
      // shown.
      optmiDontLookForVLC->setChecked(dontShowAgain);
    }
    return;
  }
  // A file the player cannot open or decode: said on the message line, the
  // preview stays black.
  ShowMessageLine(text.isEmpty() ? QStringLiteral("VLC could not play the file") : text, 0, true);
}

QString MissingLibVlcNotice(const QString& libraryFile) {
  return QStringLiteral("The VLC library \"") + libraryFile +
         QStringLiteral("\" could not be opened: no preview, everything else works.\n"
                        "On Debian and Ubuntu it comes with the package \"libvlc5\" (and \"vlc-plugin-base\" "
                        "for the decoders): sudo apt install libvlc5 vlc-plugin-base");
}

void TForm1::vlcPlayerMediaPlayerOpening() {
  // The knob holds the volume, and each file that opens takes its value, so a change made while
  // nothing played is not lost.
  if (FVideoPreview->IsReady()) FVideoPreview->SetVolume(rpbVolume->value());
}

void TForm1::vlcPlayerMediaPlayerPlaying() {}

void TForm1::vlcPlayerMediaPlayerLengthChanged(qint64 milliseconds) {
  // The slider counts in milliseconds, so its maximum is the length. It takes an int, hence the
  // clamp at 2147483647 ms, nearly 25 days.
  if (FVideoPreview->IsReady()) trkPosition2->setMaximum(int(std::clamp<qint64>(milliseconds, 0, INT_MAX)));
}

void TForm1::vlcPlayerMediaPlayerTimeChanged(qint64 milliseconds) {
  // The tag is 1 while the user holds the slider. The playing time then leaves the slider where
  // the user has it, though the label goes on following the player.
  if (trkPosition2->property("tag").toInt() == 0) trkPosition2->setValue(int(std::clamp<qint64>(milliseconds, 0, INT_MAX)));
  if (FVideoPreview->IsReady()) {
    lblTime->setText(FVideoPreview->PositionText());
    trkPosition2->setToolTip(lblTime->text());
  }
}

void TForm1::vlcPlayerMediaPlayerEndReached() {
  // A photo ends after its short image time and keeps its frame; a video
  // starts again while repeat is down.
  if (FCurrentFile && FCurrentFile->IsMP4 && FVideoPreview->IsReady() && btnRepeat->isChecked())
    PlayFile(*FVideoPreview, *FCurrentFile);
}

// ---- the delayed start ----

void TForm1::StartPreviewDelayed() {
  // Each call starts the wait again, so quick changes of file are merged: calls at 0, 20 and 40 ms
  // lead to one start, at about 90 ms.
  tmrVideoDelay->stop();
  tmrVideoDelay->setSingleShot(true);
  tmrVideoDelay->setInterval(50);
  tmrVideoDelay->start();
}

void TForm1::StopPreviewForRemoval() {
  tmrVideoDelay->stop();
  if (FVideoPreview->IsReady()) FVideoPreview->Stop(1000);
}

void TForm1::tmrVideoDelayTriggered() {
  tmrVideoDelay->stop();  // one shot
  // Checked when the timer fires, not when it was set, because the file, the player or the option
  // may have changed during the wait.
  if (!FCurrentFile || !FVlcAvailable || !FVideoPreview->IsReady() || optmiNeverShowVideoPreview->isChecked())
    return;
  if (!QFileInfo::exists(QString::fromStdString(FCurrentFile->FileName))) return;
  EnsurePlayerHandle();
  trkPosition2->setValue(0);
  PlayFile(*FVideoPreview, *FCurrentFile);
  // With the button at 0 the file is started all the same and then paused. The pause is held until
  // the player reports playing, when TVideoPreview::HandleEvent calls HandlePlaying.
  if (PlayState() == 0) FVideoPreview->Pause();
}

// Before the first playback, brings tab 6 to the front, lets pending events run so that it is
// really shown, and goes back to the tab noted at the start. Later calls return at once because
// FFirstPreview is down.
void TForm1::EnsurePlayerHandle() {
  const int noted = CurrentPage();
  if (!FFirstPreview) return;
  ShowTab(6);
  QCoreApplication::processEvents();
  DebugLog("Getting handle for vlcplayer");
  FFirstPreview = false;
  ShowTab(noted);
  QCoreApplication::processEvents();
}

// ---- transport ----

int TForm1::PlayState() const { return btnPlayPause->property("imageIndex").toInt(); }

// The state lives in the button's imageIndex property, where PlayState reads it; a property not
// yet set reads as 0. State 2 means playing and shows the pause icon, as the icon tells what a
// click will do.
void TForm1::SetPlayState(int state) {
  btnPlayPause->setProperty("imageIndex", state);
  btnPlayPause->setIcon(style()->standardIcon(state == 2 ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

void TForm1::btnPlayPauseClick() {
  if (!FCurrentFile || !FVideoPreview->IsReady()) return;
  if (PlayState() == 2) {
    SetPlayState(0);
    FVideoPreview->Pause();
  } else {
    SetPlayState(2);
    FVideoPreview->Resume();
  }
  // Resume acts on a paused player only. After a stop, an end or an error the state name is
  // "Stopped", and the file has to be played anew.
  if (FVideoPreview->StateName() == QLatin1String("Stopped") && PlayState() == 2) PlayFile(*FVideoPreview, *FCurrentFile);
}

void TForm1::btnStopClick() {
  if (FVideoPreview->IsReady()) FVideoPreview->Stop(1000);
}

void TForm1::btnSkipToStartClick() {
  // Plays the file again instead of seeking to 0, so it also works when the player has stopped or
  // reached the end.
  if (FCurrentFile && !FCurrentFile->FileName.empty() && FVideoPreview->IsReady()) PlayFile(*FVideoPreview, *FCurrentFile);
}

void TForm1::btnRepeatClick() {}  // the button toggles itself; the end of a video asks it

void TForm1::trkPosition2MouseDown() { trkPosition2->setProperty("tag", 1); }

void TForm1::trkPosition2MouseUp() {
  if (!FVideoPreview->IsReady()) return;
  const int64_t target = SliderSeekMilliseconds(trkPosition2->value());
  FVideoPreview->SetPosition(target);
  trkPosition2->setProperty("tag", 0);
  // A paused player reports no time change: the label shows the place sought.
  lblTime->setText(QString::fromStdString(VlcPositionText(target)));
}

// ---- volume ----

void TForm1::rpbVolumeMouseDown(int y) {
  // The press fixes the starting y and value, and each move is reckoned from these two, not from
  // the move before.
  FVolumeDragStartY = y;
  rpbVolume->setProperty("tag", rpbVolume->value());
  FVolumeDragging = true;
}

void TForm1::rpbVolumeMouseMove(int y) {
  if (!FVolumeDragging) return;
  // Pressed at y 300 with the value 50, a move to 280 gives 70. A move to 400 would give -50 and
  // is held at 1, and back at 300 the value is 50 again.
  rpbVolume->setValue(VolumeAfterDrag(rpbVolume->property("tag").toInt(), FVolumeDragStartY, y));
  if (FVideoPreview->IsReady()) FVideoPreview->SetVolume(rpbVolume->value());
}

void TForm1::rpbVolumeMouseUp() { FVolumeDragging = false; }

// Moves the knob without calling the player here; vlcPlayerMediaPlayerOpening passes the value on
// when a file opens.
void TForm1::SetVolume(int value) { rpbVolume->setValue(value); }

// ---- preview buttons and options ----

void TForm1::btnBOOLPreviewClick(int tab) {
  // The three arrays run in the same order, so one index picks the button, the picture holder and
  // the control bar of a page. A new page needs an entry in each and a higher limit below.
  QToolButton* buttons[] = {btnBOOLPreviewTAB0, btnBOOLPreviewTAB1, btnBOOLPreviewTAB2, btnBOOLPreviewTAB3,
                            btnBOOLPreviewTAB4};
  TPanel* videos[] = {pnlVideoHOLDER0, pnlVideoHOLDER1, pnlVideoHOLDER2, pnlVideoHOLDER3, pnlVideoHOLDER4};
  TPanel* bars[] = {pnlVideoControlsHolder0, pnlVideoControlsHolder1, pnlVideoControlsHolder2,
                    pnlVideoControlsHolder3, pnlVideoControlsHolder4};
  if (tab < 0 || tab > 4) return;
  const bool show = buttons[tab]->isChecked();
  // Read before setVisible changes it. isVisible would not do, as it is also false for a holder on
  // a page that is not in front.
  const bool wasShown = !videos[tab]->isHidden();
  videos[tab]->setVisible(show);
  bars[tab]->setVisible(show);
  // btnPlayPauseClick toggles, so it may be called only in state 2; in state 0 it would start the
  // preview being hidden.
  if (FVideoPreview->IsReady() && wasShown && !show && FVideoPreview->CanPause() && PlayState() == 2)
    btnPlayPauseClick();  // hiding a playing preview pauses it
}

void TForm1::optmiNeverShowVideoPreviewClick() { ApplyNeverShowPreview(); }

void TForm1::ApplyNeverShowPreview() {
  // The option says "never", so on is its opposite: true when previews are allowed.
  const bool on = !optmiNeverShowVideoPreview->isChecked();
  TabButton5->setEnabled(on);
  QToolButton* buttons[] = {btnBOOLPreviewTAB0, btnBOOLPreviewTAB1, btnBOOLPreviewTAB2, btnBOOLPreviewTAB3,
                            btnBOOLPreviewTAB4};
  for (int tab : {0, 1, 4, 2, 3}) {
    buttons[tab]->setChecked(on);
    // Called by hand, because setChecked emits no clicked signal and the holders would keep their
    // old visibility.
    btnBOOLPreviewClick(tab);
    buttons[tab]->setEnabled(on);
  }
  if (!on && FVideoPreview->IsReady()) FVideoPreview->Stop(100);
  if (!on || !FFileList) return;
  // The file of the row selected in the main grid becomes current again.
  const int row = sgMain->currentRow() + 1;  // the adapter's row 0 is the title row
  bool ok = false;
  // With no row selected currentRow is -1, so row is 0, ok stays false and the current file is
  // left as it is. A cell that holds no number ends the same way.
  const int id = row >= 1 ? sgMain->Cells(0, row).toInt(&ok) : 0;
  if (!ok) return;
  if (FFileList->FindByID(id)) SetCurrentFile(id);
}

void TForm1::EnablePlayerControls() {
  // Without a file, or with a photo, the controls are disabled and take the grey colours below.
  const bool on = FCurrentFile && FCurrentFile->IsMP4;
  for (QWidget* w : std::initializer_list<QWidget*>{btnRepeat, btnPlayPause, btnStop, bntFastBackward, btnFastForward,
                                                    btnSkipToStart, rpbVolume, lblTime, trkPosition2})
    w->setEnabled(on);
  // Colours as $00BBGGRR: the slider's knob, the knob's line and its face.
  const QColor knob = FromTColor(on ? 0xFFD2A6 : 0x808080);
  const QColor line = FromTColor(on ? 0xFFFF00 : 0x808080);
  const QColor face = FromTColor(on ? 0x9B4E00 : 0x808080);
  // The palette is copied, changed and set back, so its other colours stay as they were.
  QPalette sp = trkPosition2->palette();
  sp.setColor(QPalette::Button, knob);
  trkPosition2->setPalette(sp);
  QPalette dp = rpbVolume->palette();
  dp.setColor(QPalette::Highlight, line);
  dp.setColor(QPalette::Button, face);
  rpbVolume->setPalette(dp);
}
