#pragma once
// The preview of the current file: the player (vlcPlayer), its control bar
// (pnlVideoControls: transport buttons, position slider, time label, volume
// knob), the delayed start when the current file changes, the preview
// toggles of the pages and the heights the player takes in its holders.
//
// The player and the control bar are shared by the pages: the window moves
// them into the holders of the page shown (PlacePlayerIn, PlaceControlBarIn);
// the holders are the window's. The preview follows the window's
// CurrentFileChanged signal and the page shown (FollowPage); what it needs of
// the window goes through THost.
//   Preview.cpp        life of the player, delayed start, transport, volume, options
//   PreviewSizing.cpp  the holders, the player's height in them, the control bar's layout
//   VideoPreview.h     the player widget itself
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDial;
class QHBoxLayout;
class QLabel;
class QSlider;
class QTimer;
class QToolButton;
class QWidget;
class TMP4File;
class TPanel;
class TVideoPreview;

// The notice shown once when the VLC library cannot be opened: the library
// file that was tried and the Debian packages that provide it.
QString MissingLibVlcNotice(const QString& libraryFile);

class TPreview : public QObject {
  Q_OBJECT

 public:
  // What the preview asks of the window.
  class THost {
   public:
    virtual ~THost() = default;
    virtual TMP4File* CurrentFile() = 0;  // null when none
    virtual int CurrentPage() = 0;
    virtual void ShowPage(int page) = 0;
    virtual void ShowMessageLine(const QString& text) = 0;
    virtual void DebugLog(const std::string& line) = 0;
    // The notice of a missing VLC library, unless the user asked not to be
    // told again; the window keeps the user's answer.
    virtual void NoticeMissingLibVlc(const QString& text) = 0;
    virtual bool NeverShowPreview() = 0;         // "Never show video preview"
    virtual bool AutoAdjustPreviewHeight() = 0;  // "Auto adjust preview height"
  };

  // How high the player is in a holder of its width.
  enum class THeightRule {
    SixteenByNine,          // a 16:9 picture
    PictureWhenAutoAdjust,  // the current picture's height while "Auto adjust preview height" is on
    Picture                 // always the current picture's height
  };

  // Builds the player and its control bar as children of `window` (they
  // stay hidden until placed in a holder).
  TPreview(std::unique_ptr<THost> host, QWidget* window);
  ~TPreview() override;

  QWidget* Player() const;  // the widget the window moves between pages
  TVideoPreview& VideoPlayer() const { return *FPlayer; }
  TPanel* ControlBar() const { return FBar; }

  // A page's preview: its holders, its preview toggle (null: none) and the
  // player's height rule. limit: the height the holder allows for a wanted
  // height (null: the holder's maximum height).
  void AddPage(int page, TPanel* video, TPanel* controls, QToolButton* toggle, THeightRule rule,
               std::function<int(int)> limit = {});

  // ---- life of the player ----
  void CreatePlayer();  // at the first show; a missing libVLC is told once here
  bool VlcAvailable() const { return FVlcAvailable; }
  void StopAtShutdown();  // waits at most 1000 ms

  // ---- the current file and the page shown ----
  // The current file changed: the controls, the picture and the player's
  // height follow (the playing follows StartPreviewDelayed).
  void FollowCurrentFile();
  // The page shown: the controls and the player's height in its holder.
  void FollowPage(int page);
  // The current file plays 50 ms after the last of a quick run of calls.
  void StartPreviewDelayed();
  // Before the current file leaves the list: nothing plays any more.
  void StopForRemoval();

  // ---- placing in the pages' holders ----
  // The player moves into the holder once the viewer has been shown for the
  // first time; it takes the height its holder's rule gives it.
  void PlacePlayerIn(TPanel* holder);
  // The control bar moves into the holder, which takes the bar's height.
  void PlaceControlBarIn(TPanel* holder);
  // The player's height in the holder of `page` (the window's parking place too).
  void FitPage(int page);

  // ---- transport and options ----
  int PlayState() const;  // the image index of btnPlayPause: 2 playing, 0 paused or stopped
  void SetPlayState(int state);
  int Volume() const;
  void SetVolume(int value);
  // "Never show video preview": every page's preview hidden and its toggle
  // off, what plays stopped; unticked, the previews are back.
  void SetNeverShow(bool never);

 private:
  struct TPage {
    int Page;
    TPanel* Video;
    TPanel* Controls;
    QToolButton* Toggle;
    THeightRule Rule;
    std::function<int(int)> Limit;
  };
  void BuildControlBar(QWidget* window);
  void ConnectHandlers();
  void OnPlayerError(const QString& text);
  void OnPlayerOpening();
  void OnLengthChanged(qint64 milliseconds);
  void OnTimeChanged(qint64 milliseconds);
  void OnEndReached();
  void OnDelayElapsed();
  bool CurrentFileIsVideo() const;  // a current file, and not a photo
  void ShowNoPosition();            // the slider at 0 of 0, the time 00:00:00
  void EnsurePlayerHandle();
  void EnablePlayerControls();
  void PlayPauseClick();
  void StopClick();
  void SkipToStartClick();
  void SliderPressed();
  void SliderReleased();
  void VolumePressed(int y);
  void VolumeDragged(int y);
  void VolumeReleased();
  void TogglePreview(const TPage& page);
  void FitHolder(TPanel* holder);
  int PictureHeightForWidth(int width) const;  // -1 without a current file
  // The control bar's controls by its width: their size, and the slider on a
  // row of its own below the buttons when beside them it would be too narrow.
  void FitControlBar();
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::unique_ptr<THost> FHost;
  std::vector<TPage> FPages;
  TVideoPreview* FPlayer = nullptr;
  TPanel* FBar = nullptr;
  QHBoxLayout* FButtonRow = nullptr;  // the buttons, the slider (when beside them), the time, the knob
  QHBoxLayout* FSliderRow = nullptr;  // the slider when it has a row of its own
  QToolButton *FPlayPause = nullptr, *FStop = nullptr, *FSkipToStart = nullptr, *FFastBackward = nullptr,
              *FFastForward = nullptr, *FRepeat = nullptr;
  QSlider* FPosition = nullptr;
  QLabel* FTime = nullptr;
  QDial* FVolume = nullptr;
  QTimer* FDelay = nullptr;  // the delayed start
  bool FVlcAvailable = true;
  bool FCreatingPlayer = false;  // the player's errors now are the library's start's
  bool FFirstPreview = true;  // the player has not been in a holder yet
  bool FVolumeDragging = false;
  int FVolumeDragStartY = 0;
};
