/*
 * Paints one image, FImage, which is filled either with frames copied from the player or with a
 * photo decoded here by Qt. The player's callbacks run on other threads, so they only post calls
 * to this widget's thread, where HandleEvent turns events into signals and TakeFrame copies a
 * frame and asks for a repaint. CreateMediaPlayer installs both callbacks, so nothing arrives
 * before it has succeeded. Two flags, raised by ShowPhoto and ClearPicture and lowered by Play,
 * keep late video frames from replacing what is on screen.
 */
#include "ui/viewer/VideoPreview.h"

#include <QImageReader>
#include <QPainter>

#include <cstring>
#include <vector>

#include "ui/widgets/ModelTexts.h"

TVideoPreview::TVideoPreview(QWidget* parent) : QWidget(parent), FPlayer(std::make_unique<TVlcPlayer>()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(16, 16);
}

TVideoPreview::~TVideoPreview() {
  // No more news from libVLC's threads from here on; then stop (at most
  // 1000 ms; a player that takes longer is released in the background).
  FPlayer->SetEventSink(nullptr);
  FPlayer->SetFrameSink(nullptr);
  // FPlayer is declared before the other data members and would be destroyed after them; the reset
  // ends it while FImage and FFramePending still exist.
  FPlayer.reset();
}

void TVideoPreview::CreateMediaPlayer() {
  std::string error;
  if (!FPlayer->Create({"--image-duration=0.05", "--no-video-title-show", "--no-osd", "--quiet"}, error)) {
    emit MediaPlayerEncounteredError(Text(error));
    return;
  }
  // Called on libVLC's threads: only queue the news to this widget.
  FPlayer->SetEventSink([this](const TVlcEvent& e) {
    // The event is copied into the queued call, which runs after this callback may have returned.
    QMetaObject::invokeMethod(this, [this, e] { HandleEvent(e); }, Qt::QueuedConnection);
  });
  FPlayer->SetFrameSink([this] {
    // exchange returns the old value, so a burst of frames posts one TakeFrame call instead of
    // filling the event queue.
    if (!FFramePending.exchange(true))
      QMetaObject::invokeMethod(this, [this] { TakeFrame(); }, Qt::QueuedConnection);
  });
}

bool TVideoPreview::IsReady() const { return FPlayer->IsReady(); }

bool TVideoPreview::Play(const QString& fileName, uint32_t frameWidth, uint32_t frameHeight, uint32_t storedWidth,
                         uint32_t storedHeight) {
  FFileName = fileName;
  FShowingPhoto = false;
  FPictureCleared = false;
  const bool ok = FPlayer->Play(fileName.toStdString(), frameWidth, frameHeight, storedWidth, storedHeight);
  FImage = QImage();
  update();
  return ok;
}

bool TVideoPreview::ShowPhoto(const QString& fileName, uint32_t frameWidth, uint32_t frameHeight) {
  FFileName = fileName;
  // Raised before the stop, so a TakeFrame call still queued from the video finds it and leaves
  // the photo alone.
  FShowingPhoto = true;
  FPlayer->Stop(1000);
  FImage = QImage();
  QImageReader reader(fileName, "jpeg");
  reader.setAutoTransform(true);  // upright, as the EXIF orientation says
  // Decoded at the size it is shown at (the reader's size is the stored,
  // unturned one): a camera's photo decodes in a fraction of the time.
  const QSize stored = reader.size();
  if (stored.isValid() && frameWidth > 0 && frameHeight > 0) {
    // The bit is also part of the 270 degree turn and of the mirrored quarter turns, so this
    // covers each case where width and height swap.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    // The reader scales before it turns, so the size goes back to the stored orientation. A turned
    // 4000 x 3000 photo is 3000 x 4000 upright, fits 960 x 540 as 405 x 540, and is read at 540 x
    // 405. Smaller photos are not enlarged.
    const QSize fitted = upright.scaled(int(frameWidth), int(frameHeight), Qt::KeepAspectRatio).expandedTo({1, 1});
    if (fitted.width() < upright.width()) reader.setScaledSize(turned ? fitted.transposed() : fitted);
  }
  FImage = reader.read();
  update();
  if (FImage.isNull()) emit MediaPlayerEncounteredError(QStringLiteral("VLC could not play ") + fileName);
  return !FImage.isNull();
}

void TVideoPreview::Pause() { FPlayer->Pause(); }
void TVideoPreview::Resume() { FPlayer->Resume(); }
bool TVideoPreview::Stop(int limitMs) { return FPlayer->Stop(limitMs); }

void TVideoPreview::ClearPicture() {
  FPictureCleared = true;
  FImage = QImage();
  update();
}
bool TVideoPreview::CanPause() const { return FPlayer->CanPause(); }
QString TVideoPreview::StateName() const { return QString::fromLatin1(VlcStateName(FPlayer->State())); }
int64_t TVideoPreview::Length() const { return FPlayer->Length(); }
QString TVideoPreview::PositionText() const { return Text(VlcPositionText(FPlayer->Time())); }
void TVideoPreview::SetPosition(int64_t milliseconds) { FPlayer->SetTime(milliseconds); }
void TVideoPreview::SetVolume(int volume) { FPlayer->SetVolume(volume); }

void TVideoPreview::HandleEvent(const TVlcEvent& event) {
  switch (event.Kind) {
    case TVlcEventKind::Opening: emit MediaPlayerOpening(); break;
    case TVlcEventKind::Playing:
      FPlayer->HandlePlaying();  // a pause asked for while it was opening
      emit MediaPlayerPlaying();
      break;
    case TVlcEventKind::LengthChanged: emit MediaPlayerLengthChanged(event.Value); break;
    case TVlcEventKind::TimeChanged: emit MediaPlayerTimeChanged(event.Value); break;
    case TVlcEventKind::EndReached: emit MediaPlayerEndReached(); break;
    case TVlcEventKind::Error:
      emit MediaPlayerEncounteredError(QStringLiteral("VLC could not play ") + FFileName);
      break;
    case TVlcEventKind::Paused:
    case TVlcEventKind::Stopped: break;
  }
}

void TVideoPreview::TakeFrame() {
  // Lowered before the copy, so a frame that arrives during it posts a new call and is not missed.
  FFramePending = false;
  if (FShowingPhoto || FPictureCleared) return;
  std::vector<uint8_t> pixels;
  uint32_t w = 0, h = 0;
  if (!FPlayer->CopyFrame(pixels, w, h) || w == 0 || h == 0) return;
  // "RV32" is 32-bit 0xXXRRGGBB per pixel, the layout of QImage::Format_RGB32.
  QImage image(int(w), int(h), QImage::Format_RGB32);
  // Copied row by row because QImage pads rows as it needs, while the source rows follow each
  // other at w * 4 bytes.
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(image.scanLine(int(y)), pixels.data() + size_t(y) * w * 4, size_t(w) * 4);
  FImage = std::move(image);
  update();
}

void TVideoPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (FImage.isNull()) return;
  // A 640 x 360 image in a 400 x 400 widget is drawn at 400 x 225, 87 pixels from the top, with
  // black above and below.
  const QSize s = FImage.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, FImage);
}
