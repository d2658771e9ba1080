#pragma once
// File-system times of one file, as day counts (see RuntimeText.h).
//
// Reading uses statx and converts to local time with the zone rules of that
// moment (localtime_r / tm_gmtoff), to the millisecond. A missing file, a
// folder, or a birth time the file system does not report gives -1.0.
//
// Linux can set the access and modification times (utimensat) but not the
// creation (birth) time; SetFileTimesUTC says so in its result.
#include <cstdint>
#include <string>
#include <time.h>

namespace platform {

// Last modification time in local time; -1.0 when not found or a folder.
double GetFileModificationTime(const std::string& path);
// Birth time in local time; -1.0 when not found, a folder, or not reported.
double GetFileCreationTime(const std::string& path);

struct TSetFileTimesResult {
  bool AccessAndModificationSet = false;
  bool CreationSet = false;  // never on Linux
};

// Sets access and modification time of a file (not a folder) to one value,
// a day count taken as UTC, to the millisecond. Nothing is done for 0.0.
TSetFileTimesResult SetFileTimesUTC(const std::string& path, double utcDayCount);

// A day count taken as UTC as a file time, to the millisecond; false for
// 0.0 and for values no file time holds.
bool UTCDayCountToTimespec(double utcDayCount, struct timespec& time);

// Seconds since 1970 (UTC) to a local-time day count, to the millisecond.
double UnixTimeToLocalDayCount(int64_t seconds, int64_t nanoseconds);

// A file's size and modification time (nanoseconds since 1970): what a file
// read earlier is compared by to tell whether it was written since.
struct TFileStamp {
  int64_t Size = -1;           // -1 when the file could not be asked
  int64_t ModificationNs = 0;  // 0 when not known
};
TFileStamp FileStampOf(const std::string& path);
TFileStamp FileStampOf(int fd);  // of a file open at fd
// Whether the file open at fd is still the one stamped `loaded`: the same
// size, and the same modification time unless none was taken then (0).
bool StillAsStamped(int fd, const TFileStamp& loaded);

}  // namespace platform
