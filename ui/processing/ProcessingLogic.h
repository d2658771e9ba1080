#pragma once
// The processing tab's rules that need no widget: destination names, the
// per-file notes and their counts, the target-folder check, the finish
// message. Texts are UTF-8; folder texts end with '/'.
#include <cstdint>
#include <string>
#include <vector>

#include "model/VideoTime.h"

class TMP4List;

// One counted warning of the processing tab: files whose notes contain
// Note (or, for an empty Note, a count made elsewhere) and the line shown.
struct TProcessNote {
  int32_t Count = 0;
  std::string Note;
  std::string Explanation;
};

// The process notes in their table order (index 0 is note 1, ...), counts 0.
// Note 7 is the duplicate destination names of one run, which disable Go.
enum TProcessNoteIndex : size_t {
  kNoteOnlyUTC = 0,
  kNoteGeotagRemoved = 1,
  kNoteTruncated = 2,
  kNoteConflicts = 3,
  kNoteDateReplaced = 4,
  kNoteGPRenamed = 5,
  kNoteDuplicateNames = 6,
  kProcessNoteCount = 7
};
std::vector<TProcessNote> InitialProcessNotes();
// The order in which the notes stand in the warning list.
std::vector<size_t> ProcessNoteOrder();

// The marker texts added to a file's process notes.
inline constexpr const char* kNoteTextOnlyUTC = "only UTC";
inline constexpr const char* kNoteTextGeotagRemoved = "Geotag removed!";
inline constexpr const char* kNoteTextTruncated = "Truncated!";
inline constexpr const char* kNoteTextDateReplaced = "!! Date change in filename !!";
inline constexpr const char* kNoteTextGPRenamed = "mp4 to mov";
inline constexpr const char* kNoteTextDuplicateName = "Same name as another file!";

// The text of a warning row's count cell: "3×"; empty for a count below 0.
std::string ProcessWarningCountText(int32_t count);

// ASCII letters compared without case.
bool SameTextIgnoringAsciiCase(const std::string& a, const std::string& b);
// True when text contains part, ASCII letters compared without case.
bool ContainsIgnoringAsciiCase(const std::string& text, const std::string& part);

// The name of a copy whose time changed: "YYYYMMDD_HHMMSS" of the new local
// time, then the old name. A leading file-name date ("20200101_120000...")
// is dropped with `replace` (and *replaced tells whether it differed from
// the new one), else kept behind a "_". Without a kept date the "_" is left
// out when the rest begins with "_" or ".".
std::string DateFileName(const std::string& name, const TVideoTime& newTime, bool replace, bool* replaced);
// The work-around for players that refuse ".mp4" files without a location:
// "x.mp4" -> "x.mp4.mov" (or "x.mov" with removeMP4); other names unchanged,
// *renamed false.
std::string GPExtensionName(const std::string& name, bool removeMP4, bool* renamed);

// Files of `found` (names without folder) against the destination names
// (names without folder): every equal pair counts, without ASCII case.
int32_t CountConflictingNames(const std::vector<std::string>& found, const std::vector<std::string>& destNames);
// For each destination name: true when another name of the list is equal to
// it without ASCII case (two copies of one run would meet in one file).
std::vector<bool> DuplicateNames(const std::vector<std::string>& destNames);

// The "Write Status" column: before a run, after a proven copy, after a
// failed one, and for a file the run did not reach (stopped by Esc).
inline constexpr const char* kWriteStatusQueued = "Queued";
inline constexpr const char* kWriteStatusSuccess = "Succes!";
inline constexpr const char* kWriteStatusFailed = "Copy failed";
inline constexpr const char* kWriteStatusNotWritten = "Not written";

// The target folder's verdict. Invalid: "*invalid folder*", "\", "/", empty,
// not an existing directory, or one of the source folders, by the text
// (without ASCII case) or by device and inode (symlinks, "..", double
// slashes, bind mounts).
inline constexpr const char* kInvalidFolder = "*invalid folder*";
bool TargetFolderValid(const std::string& folder, const std::vector<std::string>& sourceFolders);
// The folders the files stand in, each once and written as the target folder
// is (with a closing '/'), in text order: the folders the target must not be.
std::vector<std::string> SourceFoldersOf(const TMP4List& files);

// The message line after a write run: what was done, and how many copies were
// written and validated and how many failed or were not written.
std::string ProcessFinishedText(bool autoOpen, bool removeSources, int32_t validated, int32_t failed);
// The success log's closing line of a revert.
std::string RevertFinishedText(int32_t reverted, int32_t failed);
