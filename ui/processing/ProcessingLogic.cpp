#include "ui/processing/ProcessingLogic.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>
#include <unordered_map>

#include "model/MediaFile.h"
#include "platform/FileIdentity.h"
#include "platform/PathNames.h"

std::vector<TProcessNote> InitialProcessNotes() {
  return {
      {0, kNoteTextOnlyUTC, " file(s) will get the UTC with offset +00:00"},
      {0, kNoteTextGeotagRemoved, "Files with cleared geotag"},
      {0, kNoteTextTruncated, "Number of truncated files not written"},
      {0, "", "Conflicting filenames. Overwrite confirmation will be needed."},
      {0, "", "Date in filename replaced. Could be your only correct data!"},
      {0, "", "file(s) will be renamed to *.mp4.mov to circumvent GP bug"},
      {0, kNoteTextDuplicateName,
       "file(s) would get the same name as another file of this run. Change the naming options; Go stays "
       "disabled until the names differ."},
  };
}

std::vector<size_t> ProcessNoteOrder() {
  return {kNoteDuplicateNames, kNoteOnlyUTC, kNoteConflicts, kNoteGeotagRemoved,
          kNoteDateReplaced,   kNoteTruncated, kNoteGPRenamed};
}

std::string ProcessWarningCountText(int32_t count) {
  return count > 0 ? std::to_string(count) + "\xC3\x97" : std::string();  // U+00D7
}

namespace {
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
std::string AsciiLower(std::string s) {
  for (char& c : s) c = AsciiLower(c);
  return s;
}
}  // namespace

bool SameTextIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

bool ContainsIgnoringAsciiCase(const std::string& text, const std::string& part) {
  return AsciiLower(text).find(AsciiLower(part)) != std::string::npos;
}

std::string DateFileName(const std::string& name, const TVideoTime& newTime, bool replace, bool* replaced) {
  if (replaced) *replaced = false;
  std::string oldDate, rest = name;
  double ignored = 0.0;
  if (name.size() >= 15 && FileNameToDateTime(name, ignored)) {
    oldDate = name.substr(0, 15);
    rest = name.substr(15);
  }
  const std::string prefix = VideoTimeToFileNameText(newTime);
  if (replace && !oldDate.empty()) {
    if (oldDate != prefix && replaced) *replaced = true;
    oldDate.clear();
  }
  if (!oldDate.empty()) return prefix + "_" + oldDate + rest;  // two dates never run together
  const bool joined = !rest.empty() && (rest[0] == '_' || rest[0] == '.');
  return prefix + (joined ? "" : "_") + rest;
}

std::string GPExtensionName(const std::string& name, bool removeMP4, bool* renamed) {
  if (renamed) *renamed = false;
  if (name.size() < 4 || !SameTextIgnoringAsciiCase(name.substr(name.size() - 4), ".mp4")) return name;
  if (renamed) *renamed = true;
  return removeMP4 ? name.substr(0, name.size() - 4) + ".mov" : name + ".mov";
}

// Both lists may hold thousands of names (a target folder that got the
// copies of a year's clips before): each name is looked up in one step, not
// compared with every name of the other list.
int32_t CountConflictingNames(const std::vector<std::string>& found, const std::vector<std::string>& destNames) {
  std::unordered_map<std::string, int32_t> dest;  // lower-case name: how many copies get it
  dest.reserve(destNames.size());
  for (const std::string& d : destNames) ++dest[AsciiLower(d)];
  int32_t count = 0;
  for (const std::string& f : found) {
    const auto at = dest.find(AsciiLower(f));
    if (at != dest.end()) count += at->second;
  }
  return count;
}

std::vector<bool> DuplicateNames(const std::vector<std::string>& destNames) {
  // Without case: a copy may later go to a file system that ignores it.
  std::vector<std::string> lower;
  lower.reserve(destNames.size());
  for (const std::string& n : destNames) lower.push_back(AsciiLower(n));
  std::vector<bool> out(destNames.size(), false);
  std::unordered_map<std::string_view, size_t> first;  // name: the first index that has it
  first.reserve(lower.size());
  for (size_t i = 0; i < lower.size(); ++i) {
    const auto [at, isNew] = first.emplace(lower[i], i);
    if (!isNew) out[at->second] = out[i] = true;
  }
  return out;
}

bool TargetFolderValid(const std::string& folder, const std::vector<std::string>& sourceFolders) {
  if (folder.empty() || folder == kInvalidFolder || folder == "\\") return false;
  std::error_code ec;
  if (std::filesystem::weakly_canonical(folder, ec) == "/") return false;  // the root, also as "//" or "/.."
  if (!std::filesystem::is_directory(folder, ec)) return false;
  for (const std::string& source : sourceFolders)
    if (SameTextIgnoringAsciiCase(folder, source) || IsSameFile(folder, source)) return false;
  return true;
}

// The files of a list mostly share a few folders: a name that stands
// directly in the folder of the name before it (a folder that does not end in
// '/' itself, then '/' and a name) is not taken apart again.
std::vector<std::string> SourceFoldersOf(const TMP4List& files) {
  std::set<std::string> folders;
  std::string_view last;
  for (const auto& f : files) {
    const std::string& name = f->FileName;
    const size_t slash = name.rfind('/');
    if (last.size() >= 2 && last[last.size() - 2] != '/' && slash != std::string::npos && slash + 1 == last.size() &&
        slash + 1 < name.size() && name.compare(0, slash + 1, last) == 0)
      continue;
    last = *folders.insert(FolderOf(name) + "/").first;
  }
  return {folders.begin(), folders.end()};
}

std::string ProcessFinishedText(bool autoOpen, bool removeSources, int32_t validated, int32_t failed) {
  std::string text;
  if (autoOpen && removeSources)
    text = "Finished and: \n  \xE2\x80\xA2source files removed\n  \xE2\x80\xA2process files loaded.";
  else if (autoOpen)
    text = "Finished and: \n  \xE2\x80\xA2process files loaded.";
  else
    text = "Finished processing!";
  return text + "\n" + std::to_string(validated) + " copies written and validated, " + std::to_string(failed) +
         " failed or not written.";
}

std::string RevertFinishedText(int32_t reverted, int32_t failed) {
  return "Finished reverting files: " + std::to_string(reverted) + " reverted, " + std::to_string(failed) +
         " failed.";
}
