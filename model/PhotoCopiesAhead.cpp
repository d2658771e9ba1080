// Photo copies made ahead of a write run on worker threads.
#include "model/PhotoCopiesAhead.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "model/MyTypes.h"

TPhotoCopiesAhead::TPhotoCopiesAhead(const TMP4List& files) : files_(files) {}

TPhotoCopiesAhead::~TPhotoCopiesAhead() {
  for (auto& [index, job] : ahead_)
    if (job.valid()) job.wait();
}

// A copy spends most of its time waiting for its flush; the flushes of
// several copies go to the disk together, so more copies are in the making
// than there are processors.
size_t TPhotoCopiesAhead::MaxAhead() { return 16; }

void TPhotoCopiesAhead::StartFrom(size_t index) {
  // Copies made ahead of files the run passed over are not wanted.
  ahead_.erase(ahead_.begin(), ahead_.lower_bound(index));
  if (ahead_.empty() || next_ < index) next_ = index;
  int64_t bytes = 0;
  for (const auto& [i, job] : ahead_) bytes += std::max<int64_t>(files_[i].FileSize, 0);
  while (next_ < files_.Count() && ahead_.size() < MaxAhead()) {
    const TMP4File& file = files_[next_];
    if (file.IsMP4) break;
    const int64_t size = std::max<int64_t>(file.FileSize, 0);
    if (!ahead_.empty() && bytes + size > kMaxBytesAhead) break;
    try {
      ahead_.emplace(next_, std::async(std::launch::async, [&file] { return PrepareJPGCopy(file); }));
    } catch (const std::system_error&) {
      break;  // no thread to be had: Take makes the copy itself
    }
    bytes += size;
    ++next_;
  }
}

bool TPhotoCopiesAhead::Ready(size_t index) const {
  auto it = ahead_.find(index);
  return it != ahead_.end() && it->second.valid() &&
         it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TJPGCopyJob TPhotoCopiesAhead::Take(size_t index) {
  StartFrom(index);
  auto it = ahead_.find(index);
  if (it == ahead_.end()) return PrepareJPGCopy(files_[index]);
  std::future<TJPGCopyJob> job = std::move(it->second);
  ahead_.erase(it);
  TJPGCopyJob result = job.get();
  if (result.NoSpace) {
    // The copies made after it held space too: with them gone, the copy is
    // made again in its turn, so a full disk fails the same copies as one at
    // a time would.
    for (auto& [i, other] : ahead_)
      if (other.valid()) other.wait();
    ahead_.clear();
    next_ = index + 1;
    result = PrepareJPGCopy(files_[index]);
  }
  StartFrom(index + 1);  // the next ones start while this one is reported
  return result;
}
