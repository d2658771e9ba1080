// Photo copies made ahead of a write run on worker threads.
#include "model/PhotoCopiesAhead.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "model/MP4Writing_Main.h"

namespace {

// A copy made ahead that is not to stand: its temporary goes with the job,
// or, committed ahead, its name goes again (a name that nothing held: no
// copy made ahead replaces a file).
void Drop(std::future<TJPGCopyJob>& job) {
  if (!job.valid()) return;
  TJPGCopyJob done = job.get();
  if (done.Committed && done.Temp) done.Temp->Withdraw();
}

}  // namespace

TPhotoCopiesAhead::TPhotoCopiesAhead(const std::vector<TCopyOrder>& orders, bool setFileTimes)
    : files_(orders), setFileTimes_(setFileTimes) {}

TPhotoCopiesAhead::~TPhotoCopiesAhead() { DropAll(); }

void TPhotoCopiesAhead::DropAll() {
  for (auto& [index, job] : ahead_) Drop(job);
  ahead_.clear();
}

// A copy spends most of its time waiting for its flush; the flushes of
// several copies go to the disk together, so more copies are in the making
// than there are processors.
size_t TPhotoCopiesAhead::MaxAhead() { return 16; }

// On a worker: made, checked, flushed, and committed when its name is free.
TJPGCopyJob TPhotoCopiesAhead::Make(const TCopyOrder& order) const {
  return CommitNewJPGCopy(PrepareJPGCopy(order), setFileTimes_ ? order.NewTime.Value : 0.0);
}

void TPhotoCopiesAhead::StartFrom(size_t index) {
  // Copies made ahead of files the run passed over are not wanted.
  for (auto it = ahead_.begin(); it != ahead_.end() && it->first < index;) {
    Drop(it->second);
    it = ahead_.erase(it);
  }
  if (ahead_.empty() || next_ < index) next_ = index;
  int64_t bytes = 0;
  for (const auto& [i, job] : ahead_) bytes += std::max<int64_t>(files_[i].FileSize, 0);
  while (next_ < files_.size() && ahead_.size() < MaxAhead()) {
    const TCopyOrder& file = files_[next_];
    if (file.IsMP4) break;
    const int64_t size = std::max<int64_t>(file.FileSize, 0);
    if (!ahead_.empty() && bytes + size > kMaxBytesAhead) break;
    try {
      ahead_.emplace(next_, std::async(std::launch::async, [this, &file] { return Make(file); }));
    } catch (const std::system_error&) {
      break;  // no thread to be had: Take makes the copy itself
    }
    bytes += size;
    ++next_;
  }
}

TJPGCopyJob TPhotoCopiesAhead::Take(size_t index) {
  const double fileTime = setFileTimes_ ? files_[index].NewTime.Value : 0.0;
  StartFrom(index);
  auto it = ahead_.find(index);
  if (it == ahead_.end()) return CommitJPGCopy(Make(files_[index]), fileTime);
  std::future<TJPGCopyJob> job = std::move(it->second);
  ahead_.erase(it);
  TJPGCopyJob result = job.get();
  if (result.NoSpace) {
    // The copies made after it held space too: with them gone, the copy is
    // made again in its turn, so a full disk fails the same copies as one at
    // a time would.
    DropAll();
    next_ = index + 1;
    result = Make(files_[index]);
  }
  StartFrom(index + 1);  // the next ones start while this one is committed and reported
  // Its turn has come: a copy whose name a file held replaces it now, on
  // the run's thread.
  return CommitJPGCopy(std::move(result), fileTime);
}

void TPhotoCopiesAhead::Refuse(size_t index) {
  StartFrom(index);
  if (auto it = ahead_.find(index); it != ahead_.end()) {
    Drop(it->second);
    ahead_.erase(it);
  }
}
