// The libVLC layer without the library: state names, position texts and
// the path taken when the library file is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <filesystem>
#include <thread>

#include "TempFolder.h"
#include "platform/LibVlc.h"

TEST(LibVlc, EndStopIdleAndErrorCountAsStopped) {
  struct TCase { libvlc_state_t State; const char* Name; };
  const TCase cases[] = {{libvlc_NothingSpecial, "Stopped"}, {libvlc_Opening, "Opening"},
                         {libvlc_Buffering, "Buffering"},    {libvlc_Playing, "Playing"},
                         {libvlc_Paused, "Paused"},          {libvlc_Stopped, "Stopped"},
                         {libvlc_Ended, "Stopped"},          {libvlc_Error, "Stopped"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_STREQ(VlcStateName(VlcStateFrom(c.State)), c.Name);
  }
}

TEST(LibVlc, PositionText) {
  EXPECT_EQ(VlcPositionText(0), "00:00:00");
  EXPECT_EQ(VlcPositionText(-5), "00:00:00");
  EXPECT_EQ(VlcPositionText(83999), "00:01:23");
  EXPECT_EQ(VlcPositionText(3600000LL * 25 + 61000), "25:01:01");
}

TEST(LibVlc, APictureSentTurnedIsToldByItsSize) {
  // Sizes libVLC 3 sends for H.264 clips: its decoder's, a few lines more
  // than stored (1080 as 1090, 240 as 258), turned for a quarter turn.
  struct TCase { uint32_t SentW, SentH, StoredW, StoredH; bool Turned; };
  const TCase cases[] = {{1920, 1090, 1920, 1080, false}, {1090, 1920, 1920, 1080, true},
                         {320, 258, 320, 240, false},     {258, 320, 320, 240, true},
                         {64, 66, 64, 48, false},         {1440, 1090, 1440, 1080, false},
                         {1088, 1088, 1080, 1080, false}, {240, 320, 0, 0, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.SentW) + "x" + std::to_string(c.SentH) + " of " + std::to_string(c.StoredW) + "x" +
                 std::to_string(c.StoredH));
    EXPECT_EQ(VlcPictureTurned(c.SentW, c.SentH, c.StoredW, c.StoredH), c.Turned);
  }
}

TEST(LibVlc, MissingLibraryIsNotFound) {
  setenv("VELTRANO_LIBVLC", "/nonexistent/libvlc-missing.so.5", 1);
  EXPECT_EQ(LibVlcFileName(), "/nonexistent/libvlc-missing.so.5");
  std::string error;
  EXPECT_EQ(LoadLibVlc(error), nullptr);
  EXPECT_NE(error.find("not found"), std::string::npos) << error;

  TVlcPlayer player;
  error.clear();
  EXPECT_FALSE(player.Create({"--quiet"}, error));
  EXPECT_NE(error.find("not found"), std::string::npos) << error;
  EXPECT_FALSE(player.IsReady());
  // Every operation is harmless without the library.
  EXPECT_FALSE(player.Play("/nonexistent.mp4", 16, 16));
  player.Pause();
  player.Resume();
  EXPECT_TRUE(player.Stop(10));
  EXPECT_EQ(player.State(), TVlcState::Stopped);
  EXPECT_EQ(player.Length(), 0);
  unsetenv("VELTRANO_LIBVLC");
  EXPECT_EQ(LibVlcFileName(), "libvlc.so.5");
}

TEST(LibVlc, LibraryWithoutTheFunctionsIsNotFound) {
  setenv("VELTRANO_LIBVLC", "libm.so.6", 1);  // loads, but is no libVLC
  std::string error;
  EXPECT_EQ(LoadLibVlc(error), nullptr);
  EXPECT_NE(error.find("not found"), std::string::npos) << error;
  unsetenv("VELTRANO_LIBVLC");
}

TEST(LibVlc, AHangingStopCostsNoMoreThanItsLimit) {
  setenv("VELTRANO_LIBVLC", VELTRANO_FAKE_LIBVLC, 1);
  setenv("FAKE_LIBVLC_STOP_MS", "4000", 1);  // far beyond the limits below, also on a busy machine
  auto elapsedMs = [](auto since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
  };
  auto player = std::make_unique<TVlcPlayer>();
  std::string error;
  ASSERT_TRUE(player->Create({}, error)) << error;
  ASSERT_TRUE(player->Play("/any/clip.mp4", 64, 36));
  EXPECT_EQ(player->State(), TVlcState::Playing);
  auto t = std::chrono::steady_clock::now();
  EXPECT_FALSE(player->Stop(100));  // still stopping
  EXPECT_LT(elapsedMs(t), 2500);
  t = std::chrono::steady_clock::now();
  EXPECT_FALSE(player->Stop(100));  // the same stop, waited for once more within the limit
  EXPECT_LT(elapsedMs(t), 2500);
  t = std::chrono::steady_clock::now();
  player.reset();  // going away does not wait again for the stop that outlasted its limit
  EXPECT_LT(elapsedMs(t), 2500);
  // The background stop finishes and releases the player by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(4300));
  unsetenv("FAKE_LIBVLC_STOP_MS");
  unsetenv("VELTRANO_LIBVLC");
}

TEST(LibVlc, TheProcessEndsOnlyAfterAStopInTheBackgroundHasReleasedThePlayer) {
  // A player whose stop outlasts its limit is left to the stop's thread;
  // the process ending right after waits until that thread has stopped and
  // released the player, instead of tearing the library down under it.
  TTempFolder temp;
  const std::string released = temp.File("released");
  setenv("VELTRANO_LIBVLC", VELTRANO_FAKE_LIBVLC, 1);
  setenv("FAKE_LIBVLC_STOP_MS", "600", 1);
  setenv("FAKE_LIBVLC_RELEASED", released.c_str(), 1);
  EXPECT_EXIT(
      {
        auto player = std::make_unique<TVlcPlayer>();
        std::string error;
        if (!player->Create({}, error) || !player->Play("/any/clip.mp4", 64, 36) || player->Stop(50)) std::exit(2);
        player.reset();
        std::exit(std::filesystem::exists(released) ? 3 : 0);  // not released yet: the stop still runs
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(std::filesystem::exists(released)) << "the process ended before the player was released";
  unsetenv("FAKE_LIBVLC_RELEASED");
  unsetenv("FAKE_LIBVLC_STOP_MS");
  unsetenv("VELTRANO_LIBVLC");
}
