#include "platform/LibVlc.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace {

template <class F>
bool Bind(void* lib, const char* name, F& fn, std::string& missing) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn && missing.empty()) missing = name;
  return fn != nullptr;
}

struct TLoaded {
  TLibVlcApi Api;
  bool Ok = false;
  std::string Error;
};

TLoaded LoadOnce() {
  TLoaded r;
  const std::string name = LibVlcFileName();
  void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    r.Error = name + " not found" + (why ? std::string(": ") + why : std::string());
    return r;
  }
  TLibVlcApi& a = r.Api;
  std::string missing;
  Bind(lib, "libvlc_new", a.New, missing);
  Bind(lib, "libvlc_release", a.Release, missing);
  Bind(lib, "libvlc_errmsg", a.ErrMsg, missing);
  Bind(lib, "libvlc_media_new_path", a.MediaNewPath, missing);
  Bind(lib, "libvlc_media_release", a.MediaRelease, missing);
  Bind(lib, "libvlc_media_player_new", a.PlayerNew, missing);
  Bind(lib, "libvlc_media_player_release", a.PlayerRelease, missing);
  Bind(lib, "libvlc_media_player_set_media", a.SetMedia, missing);
  Bind(lib, "libvlc_media_player_play", a.Play, missing);
  Bind(lib, "libvlc_media_player_set_pause", a.SetPause, missing);
  Bind(lib, "libvlc_media_player_stop", a.Stop, missing);
  Bind(lib, "libvlc_media_player_get_state", a.GetState, missing);
  Bind(lib, "libvlc_media_player_can_pause", a.CanPause, missing);
  Bind(lib, "libvlc_media_player_get_length", a.GetLength, missing);
  Bind(lib, "libvlc_media_player_get_time", a.GetTime, missing);
  Bind(lib, "libvlc_media_player_set_time", a.SetTime, missing);
  Bind(lib, "libvlc_media_player_event_manager", a.EventManager, missing);
  Bind(lib, "libvlc_event_attach", a.EventAttach, missing);
  Bind(lib, "libvlc_event_detach", a.EventDetach, missing);
  Bind(lib, "libvlc_audio_set_volume", a.SetVolume, missing);
  Bind(lib, "libvlc_video_set_callbacks", a.SetVideoCallbacks, missing);
  Bind(lib, "libvlc_video_set_format_callbacks", a.SetVideoFormatCallbacks, missing);
  if (!missing.empty()) {
    // Not libVLC 3 (or not libVLC at all): treated like a missing library.
    r.Error = "libvlc_* function " + missing + " not found in " + name;
    dlclose(lib);
    return r;
  }
  r.Ok = true;  // the library stays loaded for the rest of the run
  return r;
}

constexpr libvlc_event_e kEvents[] = {libvlc_MediaPlayerOpening,       libvlc_MediaPlayerPlaying,
                                      libvlc_MediaPlayerPaused,        libvlc_MediaPlayerStopped,
                                      libvlc_MediaPlayerEndReached,    libvlc_MediaPlayerEncounteredError,
                                      libvlc_MediaPlayerTimeChanged,   libvlc_MediaPlayerLengthChanged};

// The stops that run beside their callers (see TVlcPlayer::Stop). The
// process does not end under one: at exit it waits for them, at most
// kExitWaitMs, so that libVLC is not torn down while the process's own
// static objects go (and the leak check at exit stops no thread that is
// in the middle of ending).
class TStopThreads {
 public:
  static constexpr int kExitWaitMs = 3000;

  static TStopThreads& Get() {
    // Never freed: a stop that outlasts the wait at exit still reports here.
    static TStopThreads* const threads = [] {
      auto* t = new TStopThreads;
      std::atexit([] { Get().WaitUntilNoneRuns(kExitWaitMs); });
      return t;
    }();
    return *threads;
  }
  void Started() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++running_;
  }
  void Ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
    none_.notify_all();
  }

 private:
  void WaitUntilNoneRuns(int limitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    none_.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return running_ == 0; });
  }
  std::mutex mutex_;
  std::condition_variable none_;
  int running_ = 0;
};

}  // namespace

std::string LibVlcFileName() {
  const char* env = std::getenv("VELTRANO_LIBVLC");
  return env && *env ? std::string(env) : std::string("libvlc.so.5");
}

const TLibVlcApi* LoadLibVlc(std::string& error) {
  // One load per library file name; a loaded library is never closed, and
  // its table of functions is never freed: a stop that still runs in the
  // background while the process ends calls through it after the static
  // objects are gone.
  static std::mutex mutex;
  static auto& byName = *new std::map<std::string, std::unique_ptr<TLoaded>>;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<TLoaded>& slot = byName[LibVlcFileName()];
  if (!slot) slot = std::make_unique<TLoaded>(LoadOnce());
  const TLoaded& loaded = *slot;
  if (!loaded.Ok) {
    error = loaded.Error;
    return nullptr;
  }
  return &loaded.Api;
}

TVlcState VlcStateFrom(libvlc_state_t state) {
  switch (state) {
    case libvlc_Opening: return TVlcState::Opening;
    case libvlc_Buffering: return TVlcState::Buffering;
    case libvlc_Playing: return TVlcState::Playing;
    case libvlc_Paused: return TVlcState::Paused;
    default: return TVlcState::Stopped;  // idle, stopped, ended, error
  }
}

const char* VlcStateName(TVlcState state) {
  switch (state) {
    case TVlcState::Opening: return "Opening";
    case TVlcState::Buffering: return "Buffering";
    case TVlcState::Playing: return "Playing";
    case TVlcState::Paused: return "Paused";
    case TVlcState::Stopped: break;
  }
  return "Stopped";
}

std::string VlcPositionText(int64_t milliseconds) {
  const int64_t s = milliseconds > 0 ? milliseconds / 1000 : 0;
  const int64_t parts[] = {s / 3600, s / 60 % 60, s % 60};
  std::string out;
  for (int64_t p : parts) {
    if (!out.empty()) out += ':';
    if (p < 10) out += '0';
    out += std::to_string(p);
  }
  return out;
}

bool VlcPictureTurned(uint32_t sentWidth, uint32_t sentHeight, uint32_t storedWidth, uint32_t storedHeight) {
  if (storedWidth == 0 || storedHeight == 0 || storedWidth == storedHeight) return false;
  const auto gap = [](uint32_t a, uint32_t b) { return a > b ? uint64_t(a - b) : uint64_t(b - a); };
  return gap(sentWidth, storedHeight) + gap(sentHeight, storedWidth) <
         gap(sentWidth, storedWidth) + gap(sentHeight, storedHeight);
}

// Everything libVLC's threads touch. It lives until the media player has
// been released, which may be after the TVlcPlayer is gone (a stop that
// outlasted its limit finishes in the background).
struct TVlcPlayer::TShared {
  const TLibVlcApi* Api = nullptr;
  libvlc_instance_t* Instance = nullptr;
  libvlc_media_player_t* Player = nullptr;

  std::mutex SinkMutex;  // held while a sink runs, so clearing a sink waits for it
  TEventSink EventSink;
  TFrameSink FrameSink;

  mutable std::mutex FrameMutex;  // held from lock to unlock of a decoded picture
  std::vector<uint8_t> Pixels;
  uint32_t Width = 0, Height = 0;
  bool HasFrame = false;
  // The size asked for by Play, and the picture's stored size.
  uint32_t WantedWidth = 2, WantedHeight = 2, StoredWidth = 0, StoredHeight = 0;

  std::mutex StopMutex;
  std::condition_variable StopDone;
  bool Stopping = false;

  ~TShared() {
    if (Player) {
      libvlc_event_manager_t* em = Api->EventManager(Player);
      for (libvlc_event_e e : kEvents) Api->EventDetach(em, e, &TShared::OnEvent, this);
      Api->PlayerRelease(Player);
    }
    if (Instance) Api->Release(Instance);
  }

  static void OnEvent(const libvlc_event_t* event, void* opaque) {
    auto* self = static_cast<TShared*>(opaque);
    TVlcEvent e;
    switch (event->type) {
      case libvlc_MediaPlayerOpening: e.Kind = TVlcEventKind::Opening; break;
      case libvlc_MediaPlayerPlaying: e.Kind = TVlcEventKind::Playing; break;
      case libvlc_MediaPlayerPaused: e.Kind = TVlcEventKind::Paused; break;
      case libvlc_MediaPlayerStopped: e.Kind = TVlcEventKind::Stopped; break;
      case libvlc_MediaPlayerEndReached: e.Kind = TVlcEventKind::EndReached; break;
      case libvlc_MediaPlayerEncounteredError: e.Kind = TVlcEventKind::Error; break;
      case libvlc_MediaPlayerTimeChanged:
        e.Kind = TVlcEventKind::TimeChanged;
        e.Value = event->u.media_player_time_changed.new_time;
        break;
      case libvlc_MediaPlayerLengthChanged:
        e.Kind = TVlcEventKind::LengthChanged;
        e.Value = event->u.media_player_length_changed.new_length;
        break;
      default: return;
    }
    std::lock_guard<std::mutex> lock(self->SinkMutex);
    if (self->EventSink) self->EventSink(e);
  }

  // libVLC's choice of the picture format (on its video thread, before the
  // first picture of a file): 32-bit BGRX at the size Play asked for, turned
  // when libVLC sends the picture turned.
  static unsigned OnSetup(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                          unsigned* lines) {
    auto* self = static_cast<TShared*>(*opaque);
    std::lock_guard<std::mutex> lock(self->FrameMutex);
    uint32_t w = self->WantedWidth, h = self->WantedHeight;
    if (VlcPictureTurned(*width, *height, self->StoredWidth, self->StoredHeight)) std::swap(w, h);
    std::copy_n("RV32", 4, chroma);
    *width = w;
    *height = h;
    pitches[0] = w * 4;
    lines[0] = h;
    self->Pixels.assign(size_t(w) * h * 4, 0);
    self->Width = w;
    self->Height = h;
    self->HasFrame = false;
    return 1;
  }

  static void* OnLock(void* opaque, void** planes) {
    auto* self = static_cast<TShared*>(opaque);
    self->FrameMutex.lock();
    planes[0] = self->Pixels.data();
    return nullptr;
  }
  static void OnUnlock(void* opaque, void*, void* const*) {
    auto* self = static_cast<TShared*>(opaque);
    self->HasFrame = true;
    self->FrameMutex.unlock();
  }
  static void OnDisplay(void* opaque, void*) {
    auto* self = static_cast<TShared*>(opaque);
    std::lock_guard<std::mutex> lock(self->SinkMutex);
    if (self->FrameSink) self->FrameSink();
  }
};

TVlcPlayer::TVlcPlayer() : shared_(std::make_shared<TShared>()) {}

TVlcPlayer::~TVlcPlayer() {
  SetEventSink(nullptr);
  SetFrameSink(nullptr);
  bool stopping = false;
  {
    std::lock_guard<std::mutex> lock(shared_->StopMutex);
    stopping = shared_->Stopping;
  }
  // A stop that already outlasted its caller's limit is not waited for again.
  if (!stopping) stopping = !Stop(1000);
  if (stopThread_.joinable()) {
    // A stop that ended in time: its thread lets go of the player, which is
    // then released here. One that is still running holds the last
    // reference and releases the player after it, in the background.
    if (stopping)
      stopThread_.detach();
    else
      stopThread_.join();
  }
  shared_.reset();
}

bool TVlcPlayer::Create(const std::vector<std::string>& options, std::string& error) {
  if (IsReady()) return true;
  const TLibVlcApi* api = LoadLibVlc(error);
  if (!api) return false;
  std::vector<const char*> argv;
  for (const std::string& o : options) argv.push_back(o.c_str());
  libvlc_instance_t* instance = api->New(static_cast<int>(argv.size()), argv.data());
  if (!instance) {
    const char* why = api->ErrMsg();
    error = "libVLC instance not found (it could not be started" + (why ? std::string(": ") + why : std::string()) + ")";
    return false;
  }
  libvlc_media_player_t* player = api->PlayerNew(instance);
  if (!player) {
    const char* why = api->ErrMsg();
    error = "The media player could not be created" + (why ? std::string(": ") + why : std::string());
    api->Release(instance);
    return false;
  }
  TShared& s = *shared_;
  s.Api = api;
  s.Instance = instance;
  s.Player = player;
  libvlc_event_manager_t* em = api->EventManager(player);
  for (libvlc_event_e e : kEvents) api->EventAttach(em, e, &TShared::OnEvent, &s);
  api->SetVideoCallbacks(player, &TShared::OnLock, &TShared::OnUnlock, &TShared::OnDisplay, &s);
  api->SetVideoFormatCallbacks(player, &TShared::OnSetup, nullptr);
  return true;
}

bool TVlcPlayer::IsReady() const { return shared_ && shared_->Player; }

void TVlcPlayer::SetEventSink(TEventSink sink) {
  std::lock_guard<std::mutex> lock(shared_->SinkMutex);
  shared_->EventSink = std::move(sink);
}

void TVlcPlayer::SetFrameSink(TFrameSink sink) {
  std::lock_guard<std::mutex> lock(shared_->SinkMutex);
  shared_->FrameSink = std::move(sink);
}

bool TVlcPlayer::Play(const std::string& fileName, uint32_t width, uint32_t height, uint32_t storedWidth,
                      uint32_t storedHeight) {
  if (!IsReady()) return false;
  Stop(1000);
  TShared& s = *shared_;
  libvlc_media_t* media = s.Api->MediaNewPath(s.Instance, fileName.c_str());
  if (!media) return false;
  s.Api->SetMedia(s.Player, media);
  s.Api->MediaRelease(media);
  width = std::max<uint32_t>(width, 2);
  height = std::max<uint32_t>(height, 2);
  {
    std::lock_guard<std::mutex> lock(s.FrameMutex);
    s.Pixels.assign(size_t(width) * height * 4, 0);
    s.Width = width;
    s.Height = height;
    s.HasFrame = false;
    s.WantedWidth = width;
    s.WantedHeight = height;
    s.StoredWidth = storedWidth;
    s.StoredHeight = storedHeight;
  }
  pausePending_ = false;
  playRequested_ = s.Api->Play(s.Player) == 0;
  return playRequested_;
}

void TVlcPlayer::Pause() {
  if (!IsReady()) return;
  const TVlcState state = State();
  if (state == TVlcState::Playing) {
    shared_->Api->SetPause(shared_->Player, 1);
    pausePending_ = false;
  } else if (playRequested_ && (state == TVlcState::Opening || state == TVlcState::Buffering ||
                                state == TVlcState::Stopped)) {
    pausePending_ = true;  // done when the player reports that it plays
  }
}

void TVlcPlayer::Resume() {
  if (!IsReady()) return;
  pausePending_ = false;
  if (State() == TVlcState::Paused) shared_->Api->SetPause(shared_->Player, 0);
}

void TVlcPlayer::HandlePlaying() {
  playRequested_ = false;
  if (!pausePending_ || !IsReady()) return;
  pausePending_ = false;
  shared_->Api->SetPause(shared_->Player, 1);
}

bool TVlcPlayer::Stop(int limitMs) {
  if (!IsReady()) return true;
  pausePending_ = false;
  playRequested_ = false;
  std::shared_ptr<TShared> s = shared_;
  std::unique_lock<std::mutex> lock(s->StopMutex);
  if (!s->Stopping) {
    // The thread of the last stop has done its work; only its end is left.
    if (stopThread_.joinable()) stopThread_.join();
    s->Stopping = true;
    // libVLC's stop waits for its decoder threads; it runs beside us so that
    // a player that hangs costs the caller no more than the limit.
    TStopThreads::Get().Started();
    stopThread_ = std::thread([s]() mutable {
      s->Api->Stop(s->Player);
      {
        std::lock_guard<std::mutex> done(s->StopMutex);
        s->Stopping = false;
        s->StopDone.notify_all();
      }
      s.reset();  // the last reference when the player was left to this thread
      TStopThreads::Get().Ended();
    });
  }
  return s->StopDone.wait_for(lock, std::chrono::milliseconds(std::max(0, limitMs)), [&] { return !s->Stopping; });
}

TVlcState TVlcPlayer::State() const {
  return IsReady() ? VlcStateFrom(shared_->Api->GetState(shared_->Player)) : TVlcState::Stopped;
}

bool TVlcPlayer::CanPause() const { return IsReady() && shared_->Api->CanPause(shared_->Player) != 0; }

int64_t TVlcPlayer::Length() const {
  if (!IsReady()) return 0;
  const int64_t l = shared_->Api->GetLength(shared_->Player);
  return l > 0 ? l : 0;
}

int64_t TVlcPlayer::Time() const {
  if (!IsReady()) return 0;
  const int64_t t = shared_->Api->GetTime(shared_->Player);
  return t > 0 ? t : 0;
}

void TVlcPlayer::SetTime(int64_t milliseconds) {
  if (IsReady()) shared_->Api->SetTime(shared_->Player, milliseconds);
}

void TVlcPlayer::SetVolume(int volume) {
  if (IsReady()) shared_->Api->SetVolume(shared_->Player, volume);
}

bool TVlcPlayer::CopyFrame(std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height) const {
  std::lock_guard<std::mutex> lock(shared_->FrameMutex);
  if (!shared_->HasFrame) return false;
  pixels = shared_->Pixels;
  width = shared_->Width;
  height = shared_->Height;
  return true;
}
