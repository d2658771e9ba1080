#pragma once
// libVLC 3, opened at run time so that the program runs without it.
//
// TLibVlcApi holds the few functions the preview needs, found with dlsym in
// the library named by the environment variable VELTRANO_LIBVLC (tests point
// it at a missing file) or else "libvlc.so.5". The library stays loaded for
// the rest of the run.
//
// TVlcPlayer is one libVLC instance with one media player. Frames are
// decoded into memory ("RV32", 32-bit BGRX) through the video callbacks and
// handed out by CopyFrame. libVLC calls the frame and event callbacks on its
// own threads: the sinks given here must only hand the news on to the
// thread that owns the player (they must not call back into libVLC).
#include <vlc/vlc.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct TLibVlcApi {
  decltype(&libvlc_new) New = nullptr;
  decltype(&libvlc_release) Release = nullptr;
  decltype(&libvlc_errmsg) ErrMsg = nullptr;
  decltype(&libvlc_media_new_path) MediaNewPath = nullptr;
  decltype(&libvlc_media_release) MediaRelease = nullptr;
  decltype(&libvlc_media_player_new) PlayerNew = nullptr;
  decltype(&libvlc_media_player_release) PlayerRelease = nullptr;
  decltype(&libvlc_media_player_set_media) SetMedia = nullptr;
  decltype(&libvlc_media_player_play) Play = nullptr;
  decltype(&libvlc_media_player_set_pause) SetPause = nullptr;
  decltype(&libvlc_media_player_stop) Stop = nullptr;
  decltype(&libvlc_media_player_get_state) GetState = nullptr;
  decltype(&libvlc_media_player_can_pause) CanPause = nullptr;
  decltype(&libvlc_media_player_get_length) GetLength = nullptr;
  decltype(&libvlc_media_player_get_time) GetTime = nullptr;
  decltype(&libvlc_media_player_set_time) SetTime = nullptr;
  decltype(&libvlc_media_player_event_manager) EventManager = nullptr;
  decltype(&libvlc_event_attach) EventAttach = nullptr;
  decltype(&libvlc_event_detach) EventDetach = nullptr;
  decltype(&libvlc_audio_set_volume) SetVolume = nullptr;
  decltype(&libvlc_video_set_callbacks) SetVideoCallbacks = nullptr;
  decltype(&libvlc_video_set_format_callbacks) SetVideoFormatCallbacks = nullptr;
};

// The library file to open: $VELTRANO_LIBVLC when set and not empty, else "libvlc.so.5".
std::string LibVlcFileName();
// The functions of the library (loaded on the first call); nullptr when the
// library or one of its functions is missing, with the reason in error (it
// contains "not found").
const TLibVlcApi* LoadLibVlc(std::string& error);

// What the player reports, in the order libVLC sends it.
enum class TVlcEventKind { Opening, Playing, Paused, Stopped, EndReached, Error, TimeChanged, LengthChanged };
struct TVlcEvent {
  TVlcEventKind Kind = TVlcEventKind::Opening;
  int64_t Value = 0;  // milliseconds for TimeChanged and LengthChanged
};

// The player's state as the window sees it: libVLC's end, stop, idle and
// error states all count as stopped.
enum class TVlcState { Stopped, Opening, Buffering, Playing, Paused };
TVlcState VlcStateFrom(libvlc_state_t state);
const char* VlcStateName(TVlcState state);  // "Stopped", "Opening", "Buffering", "Playing", "Paused"
// "hh:mm:ss" of a position in milliseconds (negative counts as 0; hours not cut at 24).
std::string VlcPositionText(int64_t milliseconds);
// Whether the picture libVLC sends (sentWidth x sentHeight, its decoder's
// size, which may be a few lines larger) is the stored picture turned a
// quarter turn, as a video's track header can ask (a phone held upright
// records its picture on its side). False when the stored size is unknown.
bool VlcPictureTurned(uint32_t sentWidth, uint32_t sentHeight, uint32_t storedWidth, uint32_t storedHeight);

class TVlcPlayer {
 public:
  using TEventSink = std::function<void(const TVlcEvent&)>;
  using TFrameSink = std::function<void()>;

  TVlcPlayer();
  // Stops playback, waiting at most 1000 ms (not at all when an earlier stop
  // is still running), and releases the player; a player that takes longer
  // is released in the background when it has stopped (the process waits
  // for such stops at exit, at most 3000 ms).
  ~TVlcPlayer();
  TVlcPlayer(const TVlcPlayer&) = delete;
  TVlcPlayer& operator=(const TVlcPlayer&) = delete;

  // Loads the library and creates the instance (with the options given) and
  // the media player. False with the reason in error; the reason contains
  // "not found" when the library is missing or cannot start.
  bool Create(const std::vector<std::string>& options, std::string& error);
  bool IsReady() const;

  // Both sinks are called on libVLC's threads (see the top of this file).
  void SetEventSink(TEventSink sink);
  void SetFrameSink(TFrameSink sink);

  // Stops what plays (waiting up to 1000 ms) and plays the file from its
  // start, decoded to width x height pixels; the picture is stored
  // storedWidth x storedHeight, and when libVLC turns it a quarter turn it
  // is decoded to height x width. False when the file cannot be handed to
  // libVLC.
  bool Play(const std::string& fileName, uint32_t width, uint32_t height, uint32_t storedWidth = 0,
            uint32_t storedHeight = 0);
  // Pauses when playing. Right after Play, before the player reports that it
  // plays, the pause is kept and done by HandlePlaying.
  void Pause();
  // Resumes when paused (and drops a kept pause).
  void Resume();
  // Stops; true when playback has stopped within limitMs. When it has not,
  // the stop goes on in the background and the call returns anyway.
  bool Stop(int limitMs);
  // The owner calls this on its own thread when the Playing event arrives.
  void HandlePlaying();

  TVlcState State() const;
  bool CanPause() const;
  int64_t Length() const;  // ms; 0 when unknown
  int64_t Time() const;    // ms
  void SetTime(int64_t milliseconds);
  void SetVolume(int volume);
  bool PausePending() const { return pausePending_; }

  // The last decoded frame (BGRX rows of width*4 bytes); false before the first.
  bool CopyFrame(std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height) const;

  struct TShared;  // what libVLC's threads and a background stop may still use

 private:
  std::shared_ptr<TShared> shared_;
  std::thread stopThread_;  // the thread of the last stop
  bool pausePending_ = false;
  bool playRequested_ = false;
};
