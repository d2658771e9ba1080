// A stand-in for libVLC with the functions the preview opens, for the
// cases the real library cannot be made to show: a stop that hangs.
// FAKE_LIBVLC_STOP_MS: how long libvlc_media_player_stop takes.
// FAKE_LIBVLC_RELEASED: a file that libvlc_release creates (it shows that
// the instance was released).
#include <vlc/vlc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
// The handles given out are addresses of static objects, so there is one player however many are
// created, and the release calls have nothing to free. Play, pause and stop only move its shared
// state, which get_state reports. The state is atomic so that one thread can read it while another
// sits in a slow stop.
struct TFake {
  std::atomic<int> State{libvlc_NothingSpecial};
};
TFake gPlayer;
int gInstance;
int gMedia;
// The token is only an address to hand back; nothing here reads through it.
libvlc_event_manager_t* EventManagerToken() { return reinterpret_cast<libvlc_event_manager_t*>(&gMedia); }
}  // namespace

extern "C" {
libvlc_instance_t* libvlc_new(int, const char* const*) { return reinterpret_cast<libvlc_instance_t*>(&gInstance); }
// Opening with "w" creates the file or empties an old one; with the variable unset nothing is
// written.
void libvlc_release(libvlc_instance_t*) {
  if (const char* file = std::getenv("FAKE_LIBVLC_RELEASED"))
    if (std::FILE* f = std::fopen(file, "w")) std::fclose(f);
}
const char* libvlc_errmsg(void) { return nullptr; }
libvlc_media_t* libvlc_media_new_path(libvlc_instance_t*, const char*) {
  return reinterpret_cast<libvlc_media_t*>(&gMedia);
}
void libvlc_media_release(libvlc_media_t*) {}
libvlc_media_player_t* libvlc_media_player_new(libvlc_instance_t*) {
  return reinterpret_cast<libvlc_media_player_t*>(&gPlayer);
}
void libvlc_media_player_release(libvlc_media_player_t*) {}
void libvlc_media_player_set_media(libvlc_media_player_t*, libvlc_media_t*) {}
int libvlc_media_player_play(libvlc_media_player_t*) {
  gPlayer.State = libvlc_Playing;
  return 0;
}
void libvlc_media_player_set_pause(libvlc_media_player_t*, int pause) {
  gPlayer.State = pause ? libvlc_Paused : libvlc_Playing;
}
// The state changes only after the sleep, so a player being stopped still reports Playing or
// Paused meanwhile. A player that was never started stops at once, but a second stop sleeps again
// because Stopped is not NothingSpecial.
void libvlc_media_player_stop(libvlc_media_player_t*) {
  const char* ms = std::getenv("FAKE_LIBVLC_STOP_MS");
  if (gPlayer.State != libvlc_NothingSpecial && ms)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
  gPlayer.State = libvlc_Stopped;
}
libvlc_state_t libvlc_media_player_get_state(libvlc_media_player_t*) { return libvlc_state_t(gPlayer.State.load()); }
int libvlc_media_player_can_pause(libvlc_media_player_t*) { return 1; }
// In milliseconds: a four-second clip whose position stays at 0, as set_time is ignored.
libvlc_time_t libvlc_media_player_get_length(libvlc_media_player_t*) { return 4000; }
libvlc_time_t libvlc_media_player_get_time(libvlc_media_player_t*) { return 0; }
void libvlc_media_player_set_time(libvlc_media_player_t*, libvlc_time_t) {}
libvlc_event_manager_t* libvlc_media_player_event_manager(libvlc_media_player_t*) { return EventManagerToken(); }
// Reports success but keeps no callback, so no event ever arrives and a caller sees changes only
// by asking for the state.
int libvlc_event_attach(libvlc_event_manager_t*, libvlc_event_type_t, libvlc_callback_t, void*) { return 0; }
void libvlc_event_detach(libvlc_event_manager_t*, libvlc_event_type_t, libvlc_callback_t, void*) {}
int libvlc_audio_set_volume(libvlc_media_player_t*, int) { return 0; }
void libvlc_video_set_callbacks(libvlc_media_player_t*, libvlc_video_lock_cb, libvlc_video_unlock_cb,
                                libvlc_video_display_cb, void*) {}
void libvlc_video_set_format_callbacks(libvlc_media_player_t*, libvlc_video_format_cb, libvlc_video_cleanup_cb) {}
}
