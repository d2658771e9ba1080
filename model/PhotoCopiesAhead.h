#pragma once
// Photo copies made ahead of a write run on worker threads.
//
// A photo copy spends most of its time in the disk flush, the read back and
// the decode of its image; the run makes the next few photos of the list
// while it reports the one before them. The workers call nothing of the
// window: each makes, checks and flushes its copy, and commits it when no
// file holds its destination name (PrepareJPGCopy and CommitNewJPGCopy; the
// commits of several workers share the disk's journal); the run takes the
// copies in the list's order, commits those whose name a file held
// (CommitJPGCopy: that file is replaced only now) and shows and logs each on
// its own thread (ReportJPGCopy), so the logs and the photo view read as
// they would one file at a time. No copy replaces a file of the target
// folder before the run has reached it: a copy made ahead that the run does
// not take (a stop, a refusal) is removed, or taken back from the name that
// nothing held before, and the file its name would have replaced stays as
// it was. The workers read the run's orders, taken at its start, which
// nothing changes while it runs.
// Only photos that follow each other are made ahead: a video stops the
// look-ahead until its copy is done.
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>
#include <vector>

#include "model/PhotoWriting.h"

class TPhotoCopiesAhead {
 public:
  // setFileTimes: the copies get their file's new time as file times.
  TPhotoCopiesAhead(const std::vector<TCopyOrder>& orders, bool setFileTimes);
  // Waits for the copies still being made; they are taken back.
  ~TPhotoCopiesAhead();
  TPhotoCopiesAhead(const TPhotoCopiesAhead&) = delete;
  TPhotoCopiesAhead& operator=(const TPhotoCopiesAhead&) = delete;

  // The prepared copy of the photo at `index` (made now when it was not made
  // ahead), committed to its destination name (CommitJPGCopy), after starting
  // the photos that follow it. Copies made ahead of
  // an earlier index that was not taken are dropped.
  // A copy made ahead that failed for want of space is made again in its
  // turn, with the copies made ahead of it dropped first.
  TJPGCopyJob Take(size_t index);
  // The photo at `index` is not written: a copy made of it is removed.
  void Refuse(size_t index);

  // At most this many copies in the making at once, and no more source
  // bytes than kMaxBytesAhead among them (one copy always).
  static size_t MaxAhead();
  static constexpr int64_t kMaxBytesAhead = 32 << 20;

 private:
  void StartFrom(size_t index);
  void DropAll();
  TJPGCopyJob Make(const TCopyOrder& order) const;

  const std::vector<TCopyOrder>& files_;
  bool setFileTimes_ = false;
  std::map<size_t, std::future<TJPGCopyJob>> ahead_;
  size_t next_ = 0;  // the first index not started
};
