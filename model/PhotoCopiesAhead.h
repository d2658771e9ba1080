#pragma once
// Photo copies made ahead of a write run on worker threads.
//
// A photo copy spends most of its time in the disk flush, the read back and
// the decode of its image; the run makes the next few photos of the list
// while it reports the one before them. The workers call nothing of the
// window (PrepareJPGCopy); the run takes the copies in the list's order and
// shows, logs and renames each on its own thread (FinishJPGCopy), so the
// logs, the photo view and the folder read as they would one file at a
// time. Only photos that follow each other are made ahead: a video stops
// the look-ahead until its copy is done.
#include <cstddef>
#include <cstdint>
#include <future>
#include <map>

#include "model/PhotoWriting.h"

class TMP4List;

class TPhotoCopiesAhead {
 public:
  explicit TPhotoCopiesAhead(const TMP4List& files);
  // Waits for the copies still being made; their temporary files go.
  ~TPhotoCopiesAhead();
  TPhotoCopiesAhead(const TPhotoCopiesAhead&) = delete;
  TPhotoCopiesAhead& operator=(const TPhotoCopiesAhead&) = delete;

  // The prepared copy of the photo at `index` (made now when it was not made
  // ahead), after starting the photos that follow it. Copies made ahead of
  // an earlier index that was not taken are dropped.
  // A copy made ahead that failed for want of space is made again in its
  // turn, with the copies made ahead of it dropped first.
  TJPGCopyJob Take(size_t index);
  // True when the copy of the photo at `index` was made ahead and is done.
  bool Ready(size_t index) const;

  // At most this many copies in the making at once, and no more source
  // bytes than kMaxBytesAhead among them (one copy always).
  static size_t MaxAhead();
  static constexpr int64_t kMaxBytesAhead = 32 << 20;

 private:
  void StartFrom(size_t index);

  const TMP4List& files_;
  std::map<size_t, std::future<TJPGCopyJob>> ahead_;
  size_t next_ = 0;  // the first index not started
};
