#pragma once
// Writing corrected video copies.
//
// A copy keeps every byte of its source and appends a new `moov` built from
// the file's boxes and its edited metadata lists:
//  - a source without a `PRIM` box: the last root `moov` is renamed `free` and
//    its `mvhd` `PRIM`, so the old header stays in the copy, skipped by
//    readers, and the copy differs from its source in exactly eight bytes;
//  - a source that already holds a `PRIM` box, its `moov` not last: the same
//    with `OOLD` in place of `PRIM`;
//  - a source that already holds a `PRIM` box and ends with its `moov` (a copy
//    made here): the bytes before that `moov`, then the new one.
// The new `moov` keeps every byte of the source's last `moov` in its order:
// the `udta` and `meta` are rebuilt from the edited lists where they stood
// (a `meta`'s children that hold no items, such as an XML box, carried as
// read after its items), every other child (also one the box reader did not
// accept, and bytes that are no box) is carried as read, header times
// patched. Fragmented files (`mvex`, `moof`) are refused.
// A copy is written under a temporary name in the target folder, flushed to
// the disk, compared with its source, read back by the box reader, and only
// then renamed to its destination name. A copy that is stopped, fails or
// does not prove right is removed. The write-back turns such a copy into its
// first state.
//
// MP4WritingMoov.cpp: the checks before writing and the new `moov` builder.
// MP4WritingCopy.cpp: the copy methods, the temporary file and the write-back.
// CopyStreamWithProgress.cpp: the block copies.
// CopyReadBack.cpp: reading a written copy back.
// CopyCompare.cpp: the block compare and the validation of a copy.
// ProcessAllFiles.cpp: the run that writes every loaded file.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/CopyOrder.h"
#include "model/MediaFile.h"
#include "model/Streams.h"
#include "platform/DurableFile.h"

// ---- New moov builder ----

// Why the builder refused a file (a name or key that is not four
// Windows-1252 bytes, a text too long for its length field, missing box
// bytes, ...). The refusal is reported by the caller; nothing was written.
class EBuildRefused : public EModelError {
 public:
  using EModelError::EModelError;
};

// Index of the last root `moov` in the box list (the one with the greatest
// position); -1 when none.
int64_t LastRootMoovIndex(const TMP4File& file);
// The number of root `moov` boxes.
size_t RootMoovCount(const TMP4File& file);
// The marked `mvhd`: the last `mvhd` in box-list order whose parent is the
// last root `moov`; -1 when none.
int64_t MarkedMvhdIndex(const TMP4File& file);

// Root boxes follow one another without a gap or overlap (64-bit sizes).
bool RootBlocksConsecutive(const TMP4File& file);
// The checks before a file is copied: consecutive root boxes, and a
// destination that is neither the source nor a link to it. Writes the debug
// log and message box lines of a refusal; the reason (for the error log)
// goes to *reason when given.
bool CheckBeforeWrite(const TMP4File& file, std::string* reason = nullptr);
bool CheckBeforeWrite(const TCopyOrder& order, std::string* reason = nullptr);
// The reason of a refused destination that is the file of another loaded
// source (the write run and the revert check every destination against the
// files of all their sources).
inline constexpr const char* kDestinationIsAnotherSource = "the destination is the file of another loaded source";
// What a new `moov` states, as the builder wrote it, in written order: the
// boxes of the udta items, and the items of the udta/meta, the meta boxes
// and the Xtra box (for Xtra: Key the name, DataType the value type). The
// read-back compares the copy with it.
struct TMoovItems {
  struct TItem {
    std::string Key;
    uint32_t DataType = 0;
    std::vector<uint8_t> Value;
  };
  std::vector<std::vector<uint8_t>> UdtaBoxes;
  std::vector<TItem> UdtaMeta, Meta, Xtra;
};

// Fills `moov` (cleared first) with the complete new `moov` of the order
// (its box list as loaded, its item lists, time and place, by the rules of
// MoovItemRules); position 0. Works on copies of the item lists and of the
// boxes as read, so every build starts from the same state.
// Raises EBuildRefused when the box cannot be built soundly. With items,
// what the box states goes there.
void BuildNewMoov(const TCopyOrder& order, const TWriteOptions& options, TMemoryStream& moov,
                  TMoovItems* items = nullptr);
// The bytes of an mvhd or trak box with the header times the builder
// writes (mvhd, and a trak's tkhd and mdhd) set to zero, found as the
// builder finds them; other bytes as given. Two such boxes that differ only
// in those times come out equal.
std::vector<uint8_t> HeaderTimesCleared(std::span<const uint8_t> box);
// For every box of the list (by index), the file offset where its children
// end (its data start when it has none); bytes from there to its end are no
// readable box. One pass over the list.
std::vector<int64_t> ChildrenEnds(const TMP4File& file);

// ---- Block copy ----

// Copies count bytes from the source's position (count 0: the whole source
// from its start; a negative count: nothing) to the destination's position in
// blocks of 131072 bytes (count when that is smaller). Asks the host's
// EscPressed before each block and stops when it answers yes. Reports progress
// about 50 times ("Copying"); clears the display at the end, also when a
// stream error passes. Returns the bytes copied.
int64_t CopyStreamWithProgress(TStream& dest, TStream& source, int64_t count);
// The block copy of the copy writer between two open files: the first count
// bytes of the source to the same offsets of the destination, in about 50
// steps (at least 131072 bytes each) with the host's EscPressed asked before
// each step and progress ("Copying") after it, as CopyStreamWithProgress.
// The kernel copies each step (copy_file_range: no pass through this
// process, reflinks where the file system has them); where it refuses
// (another file system) the step is read and written. Holes of a sparse
// source stay holes.
// Returns the bytes copied (fewer after Esc); EStreamError on a failure.
int64_t CopyFileWithProgress(int destFd, int sourceFd, int64_t count, const std::string& sourceName,
                             const std::string& destName);

// ---- Copies ----

class TTempCopy;

enum class TCopyMethod { RenamePRIM, RenameOOLD, UpToMoov };

// One copy in the making: how it is written and what it must hold.
struct TMP4CopyJob {
  TCopyOrder Order;           // what the copy is to hold
  TWriteOptions Options;
  TCopyMethod Method = TCopyMethod::RenamePRIM;
  std::string Tag;            // "PRIM" or "OOLD" for the rename methods
  std::string TempName;       // the copy until it is proven; empty when none exists
  std::shared_ptr<TTempCopy> Temp;  // that file, open; removed with the last holder
  int64_t PrefixLength = 0;   // source bytes kept at the start of the copy
  int64_t MoovPosition = -1;  // last root moov (renamed "free"); rename methods only
  int64_t MvhdPosition = -1;  // marked mvhd (renamed to Tag); rename methods only
  std::vector<uint8_t> NewMoov;  // the appended moov
  TMoovItems Items;              // what it states
  std::string Error;          // why no complete copy was written
  double FileTime = 0.0;      // file times given at the commit (UTC day count); 0.0: none
};

TCopyMethod ChooseCopyMethod(const TCopyOrder& order);
// Writes the copy of one order under a temporary name in the destination's
// folder, flushed to the disk, its cached pages dropped. True when the whole
// copy stands there; otherwise job.Error says why and no file is left. The
// job keeps the order and the options for the proof.
bool WriteMP4Copy(const TCopyOrder& order, const TWriteOptions& options, TMP4CopyJob& job);
// Writes, proves and renames one copy, logging one success or error line.
// True when the copy stands proven under the order's DestName.
// fileTimeUTC: the copy's file times (a day count taken as UTC), set before
// its rename; 0.0 leaves them as written.
bool WriteAndValidateMP4Copy(const TCopyOrder& order, const TWriteOptions& options, double fileTimeUTC = 0.0);

// The write-back of a copy made here (exactly one `PRIM` box, no `OOLD` box,
// its `moov` last) into its first state at file.DestName: the bytes before the
// last `moov` with `free` -> `moov` and `PRIM` -> `mvhd`, written under a
// temporary name, proven, renamed, and given the file times of the `PRIM`
// creation time (when not zero). False with *error when refused or failed;
// nothing is left under the destination name then.
bool WriteBackMP4Copy(TMP4File& file, std::string* error = nullptr);

// A file beside the destination (same folder, hidden name) that holds a copy
// until it is proven: the durable file of platform/DurableFile.h, written,
// flushed, compared and committed through its descriptor. The file is
// removed when the object goes unless it was committed.
class TTempCopy : public TDurableFile {
 public:
  explicit TTempCopy(const std::string& destName);  // EStreamError when none can be made
};

// Helpers of the copy writer and its validation.
// The destination names the source: the same path, or the same file by
// device and inode (symlinks, hard links, ".."). See IsSameFile.
bool DestinationIsSource(const std::string& source, const std::string& dest);
// fdatasync of a written file, then its cached pages dropped; EWriteError
// when the flush fails.
void FlushAndDropCache(const std::string& name);
void FlushAndDropCache(int fd, const std::string& name);

// ---- Read-back ----

// Parses a written copy (open at copyFd) with the box reader and checks it as
// a stranger reads it: root boxes fill the file, the new moov is its last box
// and its boxes fill it as the source's filled its moov, the tracks and their
// sample tables (and so the media data they point to) are the source's, and
// the header times, the creation-date key and the location items are the
// ones asked for. False with *why (ending in ", ") otherwise.
bool ReadBackMP4Copy(const TMP4CopyJob& job, int copyFd, std::string& why);
// The write-back's result read back: whole boxes, a moov with its mvhd, no
// PRIM box, and the movie the copy was made from: its mvhd and its traks,
// header times aside, are the ones of the copy's appended moov (the builder
// carries them as read), so a kept moov damaged since is not restored.
bool ReadBackRestoredFile(int fd, const std::string& name, const TMP4File& copy, std::string& why);
// Box type bytes as shown in log lines: control and high bytes as glyphs.
std::string BoxTypeGlyphs(const std::string& bytes);

// ---- Write-all run ----

// Writes and validates one copy of every loaded file (the host's file list)
// and reports to the host's process logs.
void ProcessAllFiles();
