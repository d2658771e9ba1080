// The block copy of the copy writer, with progress and the stop key.
#include <chrono>
#include <cmath>
#include <vector>

#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"

namespace {

constexpr int64_t kCopyBlockSize = 131072;

// Rounds to the nearest integer, halves to even.
int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// Counters and display of one copy; the display is emptied when it ends,
// also when a stream error passes.
class TCopyProgress {
 public:
  TCopyProgress(const TStream& source, int64_t blockSize)
      : name_(source.FileName()), blockSize_(blockSize), last_(Clock::now()) {
    totalBlocks_ = RoundEven(double(source.Size()) / double(blockSize) + 0.5);
    step_ = RoundEven(double(totalBlocks_) / 50.0);
    if (step_ < 1) step_ = 1;
  }
  ~TCopyProgress() { ModelHost().ShowCopyProgress("...", name_, 0, 0, true); }
  TCopyProgress(const TCopyProgress&) = delete;
  TCopyProgress& operator=(const TCopyProgress&) = delete;

  void BlockDone() {
    ++blocksDone_;
    if (blocksDone_ % step_ != 0) return;
    auto now = Clock::now();
    double elapsedUs = std::chrono::duration<double, std::micro>(now - last_).count();
    if (elapsedUs > 0) speed_ = int32_t(RoundEven(double(blockSize_) / elapsedUs * double(step_)));
    int32_t percent =
        totalBlocks_ > 0 ? int32_t(RoundEven(double(blocksDone_) / double(totalBlocks_) * 100.0)) : 0;
    ModelHost().ShowCopyProgress("Copying", name_, percent, speed_, false);
    last_ = now;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::string name_;
  int64_t blockSize_;
  int64_t totalBlocks_ = 0;
  int64_t step_ = 1;
  int64_t blocksDone_ = 0;
  int32_t speed_ = 0;
  Clock::time_point last_;
};

}  // namespace

int64_t CopyStreamWithProgress(TStream& dest, TStream& source, int64_t count) {
  if (count < 0) return 0;
  if (count == 0) source.Seek(0);
  const int64_t blockSize = count > 0 && count < kCopyBlockSize ? count : kCopyBlockSize;
  std::vector<uint8_t> buffer(static_cast<size_t>(blockSize));
  TCopyProgress progress(source, blockSize);
  int64_t copied = 0;
  if (count == 0) {
    for (;;) {
      if (ModelHost().EscPressed()) break;
      size_t n = source.Read(buffer.data(), buffer.size());
      if (n > 0) dest.WriteBuffer(buffer.data(), n);
      copied += int64_t(n);
      progress.BlockDone();
      if (n < buffer.size()) break;
    }
  } else {
    int64_t remaining = count;
    while (remaining > 0) {
      if (ModelHost().EscPressed()) break;
      size_t n = size_t(std::min(blockSize, remaining));
      source.ReadBuffer(buffer.data(), n);
      dest.WriteBuffer(buffer.data(), n);
      remaining -= int64_t(n);
      copied += int64_t(n);
      progress.BlockDone();
    }
  }
  return copied;
}
