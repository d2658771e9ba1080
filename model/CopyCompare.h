#pragma once
// Block compare of two files and the validation of a video copy against its
// source.
//
// TFilecompare reads both files in blocks and gathers the runs of adjacent
// differing bytes. Memory stays independent of the file size: the block
// buffers are reused, each run keeps at most its first RunBytesKept bytes (its
// offsets stay exact), and at most MaxRunsKept runs are kept while DiffCount
// counts them all.
#include <cstdint>
#include <string>
#include <vector>

// One run of adjacent differing bytes.
struct TDiff {
  std::string Bytes1;  // the run's bytes in the file read as stream 1
  std::string Bytes2;  // the run's bytes in the other file
  int64_t First = -1;  // file offset of the run's first byte
  int64_t Last = -1;   // file offset of its last byte
};

class TFilecompare {
 public:
  static constexpr size_t RunBytesKept = 64;
  static constexpr size_t MaxRunsKept = 1024;

  virtual ~TFilecompare() = default;

  std::string Message;       // why the compare failed; empty otherwise
  std::string ShorterName;   // the file read as stream 1
  int32_t Percent = 0;
  int32_t Speed = 0;         // MB/s, 1 MB = 1000000 bytes
  bool Finished = false;     // the compare ran to its end
  std::vector<TDiff> Diffs;  // in file order; neighbouring runs merged
  uint64_t DiffCount = 0;    // all runs found (Diffs holds the first MaxRunsKept)

  // Compares over the length of the shorter file (the first when both are
  // equally long); that one is stream 1. True when the compare ran to its end,
  // whether or not the files are equal.
  bool Compare(const std::string& first, const std::string& second, int32_t blockSize);
  // Compares the first `length` bytes of both files; `first` is stream 1.
  // Fails with a message when either file holds fewer bytes.
  bool CompareRange(const std::string& first, const std::string& second, int32_t blockSize,
                    uint64_t length);
  // The same with the second file open at secondFd (named secondName): a
  // written copy, read from the disk past the page cache (direct reads)
  // where its file system allows.
  bool CompareRange(const std::string& first, int secondFd, const std::string& secondName,
                    int32_t blockSize, uint64_t length);

 protected:
  virtual void Progress() {}

 private:
  bool Run(int fd1, int fd2, uint64_t length, int32_t blockSize, bool secondFromDisk);
  void RecordBlock(const uint8_t* b1, const uint8_t* b2, size_t n, uint64_t blockOffset);
  void AddByte(uint64_t offset, uint8_t c1, uint8_t c2);
  void Reset();

  uint64_t lastDiff_ = 0;  // offset of the last differing byte found
};

// Reports the compare's progress to the host's copy-progress display with the
// caption "Validating" and the name of the file read as stream 1.
class TMP4ValidateCopy : public TFilecompare {
 public:
  bool ReportToHost = true;

 protected:
  void Progress() override;
};

class TMP4File;
struct TMP4CopyJob;

// Proves a copy written by WriteMP4Copy (still under its temporary name)
// against its source: the kept prefix differs from the source exactly by the
// copy method's type changes at the boxes' offsets (none for the up-to-moov
// method), the bytes after it are the new moov, nothing more follows, the
// compare ran to its end, and the source is still the file loaded (its size
// and modification time). A proven copy is renamed to the destination name;
// any other copy is removed. Writes one line to the success or the error
// log. Returns whether the copy is proven and stands.
bool ValidateMP4Copy(TMP4CopyJob& job);
