#pragma once
// The preview player: a plain widget that shows the frames libVLC decodes
// into memory (so it works on any window system, offscreen too, and can be
// grabbed). libVLC's events and frames arrive on libVLC's threads; they are
// queued to this widget's thread and come out as the signals below.
// A photo is decoded here instead, upright as its EXIF orientation says:
// libVLC's JPEG decoder gives 24-bit pictures, and its filter that turns
// them for a memory display takes no 24-bit pixels, so a photo taken upright
// (orientation 5 to 8) never came out.
#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>

#include "platform/LibVlc.h"

class TVideoPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TVideoPreview(QWidget* parent = nullptr);
  ~TVideoPreview() override;

  // Starts libVLC with the preview's options. On failure the error signal
  // carries the reason (it contains "not found" when libVLC is missing).
  void CreateMediaPlayer();
  bool IsReady() const;
  // Stops what plays (waiting up to 1000 ms) and plays the file from its
  // start; the frames are decoded to frameWidth x frameHeight, or turned
  // (frameHeight x frameWidth) when libVLC turns the picture stored
  // storedWidth x storedHeight a quarter turn.
  bool Play(const QString& fileName, uint32_t frameWidth, uint32_t frameHeight, uint32_t storedWidth = 0,
            uint32_t storedHeight = 0);
  // Stops what plays and shows the photo, scaled down to fit frameWidth x
  // frameHeight; false (and a black preview) when it does not decode.
  bool ShowPhoto(const QString& fileName, uint32_t frameWidth, uint32_t frameHeight);
  void Pause();   // when playing (right after Play: as soon as it plays)
  void Resume();  // when paused
  bool Stop(int limitMs);
  // Drops the last picture: the preview is black until the next Play (a
  // frame the player sent before it stopped stays out) or photo.
  void ClearPicture();
  bool CanPause() const;
  QString StateName() const;  // "Stopped" for stopped, ended, idle and error
  int64_t Length() const;     // ms
  QString PositionText() const;  // "hh:mm:ss"
  void SetPosition(int64_t milliseconds);
  void SetVolume(int volume);
  bool PausePending() const { return FPlayer->PausePending(); }
  QImage Frame() const { return FImage; }

 signals:
  void MediaPlayerOpening();
  void MediaPlayerPlaying();
  void MediaPlayerLengthChanged(qint64 milliseconds);
  void MediaPlayerTimeChanged(qint64 milliseconds);
  void MediaPlayerEndReached();
  void MediaPlayerEncounteredError(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void HandleEvent(const TVlcEvent& event);
  void TakeFrame();

  std::unique_ptr<TVlcPlayer> FPlayer;
  QImage FImage;
  QString FFileName;
  bool FShowingPhoto = false;  // libVLC's last frames stay out
  bool FPictureCleared = false;  // so do they after ClearPicture, until the next Play
  std::atomic<bool> FFramePending{false};
};
