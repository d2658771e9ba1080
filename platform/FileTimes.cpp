/*
 * Converts between file times and day counts, and stamps files so that a later change can be
 * noticed. Times that are read go through StatFile and come out as local time; times that are set
 * are taken as UTC and go through UTCDayCountToTimespec. Failures come back as values (-1.0, false
 * or a default stamp).
 */
#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cmath>

#include "platform/RuntimeText.h"

namespace platform {

namespace {

bool StatFile(const std::string& path, unsigned mask, struct statx& st) {
  if (path.empty()) return false;
  if (statx(AT_FDCWD, path.c_str(), 0, mask | STATX_TYPE, &st) != 0) return false;
  if ((st.stx_mask & STATX_TYPE) && S_ISDIR(st.stx_mode)) return false;
  return true;
}

}  // namespace

// Adds the zone offset in force at that moment, not today's, so summer and winter times each get
// their own. If localtime_r fails the offset stays 0 and the result is UTC.
double UnixTimeToLocalDayCount(int64_t seconds, int64_t nanoseconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm local {};
  int64_t offset = 0;
  if (localtime_r(&t, &local)) offset = local.tm_gmtoff;
  int64_t ms = nanoseconds / 1000000;
  return UnixSecondsToDayCount(double(seconds + offset) + double(ms) / 1000.0);
}

double GetFileModificationTime(const std::string& path) {
  struct statx st {};
  // statx can succeed without delivering a field that was asked for, so the returned mask decides.
  if (!StatFile(path, STATX_MTIME, st) || !(st.stx_mask & STATX_MTIME)) return -1.0;
  return UnixTimeToLocalDayCount(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
}

double GetFileCreationTime(const std::string& path) {
  struct statx st {};
  if (!StatFile(path, STATX_BTIME, st) || !(st.stx_mask & STATX_BTIME)) return -1.0;
  return UnixTimeToLocalDayCount(st.stx_btime.tv_sec, st.stx_btime.tv_nsec);
}

bool UTCDayCountToTimespec(double utcDayCount, struct timespec& time) {
  if (utcDayCount == 0.0 || !std::isfinite(utcDayCount)) return false;
  double ms = std::round(DayCountToUnixSeconds(utcDayCount) * 1000.0);
  // Checked before the cast, because converting a double outside the int64_t range is undefined.
  if (!(ms > -9.0e18 && ms < 9.0e18)) return false;
  int64_t total = int64_t(ms);
  int64_t sec = total / 1000, rem = total % 1000;
  // tv_nsec must not be negative. For -1500 ms the division gives sec -1 and rem -500, which
  // become -2 and 500: -2 s + 0.5 s.
  if (rem < 0) {
    rem += 1000;
    --sec;
  }
  time.tv_sec = static_cast<time_t>(sec);
  time.tv_nsec = static_cast<long>(rem * 1000000);
  return true;
}

TSetFileTimesResult SetFileTimesUTC(const std::string& path, double utcDayCount) {
  TSetFileTimesResult result;
  if (path.empty()) return result;
  struct statx st {};
  if (!StatFile(path, 0, st)) return result;
  struct timespec times[2];
  if (!UTCDayCountToTimespec(utcDayCount, times[0])) return result;
  times[1] = times[0];
  result.AccessAndModificationSet = utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
  return result;
}

namespace {

TFileStamp StampOf(const struct stat& st) {
  return {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

TFileStamp FileStampOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? StampOf(st) : TFileStamp{};
}

TFileStamp FileStampOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? StampOf(st) : TFileStamp{};
}

bool StillAsStamped(int fd, const TFileStamp& loaded) {
  const TFileStamp now = FileStampOf(fd);
  return now.Size == loaded.Size && (loaded.ModificationNs == 0 || now.ModificationNs == loaded.ModificationNs);
}

}  // namespace platform
