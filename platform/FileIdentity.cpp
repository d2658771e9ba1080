/*
 * Compares files by the device and inode that stat reports, so symbolic links are followed.
 * IsSameFile falls back to resolved paths when neither name can be asked.
 */
#include "platform/FileIdentity.h"

#include <filesystem>
#include <sys/stat.h>

bool IsSameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {}, sb {};
  const bool hasA = ::stat(a.c_str(), &sa) == 0;
  const bool hasB = ::stat(b.c_str(), &sb) == 0;
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (hasA != hasB) return false;  // one exists, the other does not
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(a, ea);
  const auto cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

void TFileIdentitySet::Add(const std::string& name) {
  struct stat st {};
  // A name that stat cannot reach is skipped, so a file created there later is not in the set.
  if (::stat(name.c_str(), &st) == 0) ids_.insert({st.st_dev, st.st_ino});
}

bool TFileIdentitySet::Contains(const std::string& name) const {
  struct stat st {};
  return !ids_.empty() && ::stat(name.c_str(), &st) == 0 && ids_.count({st.st_dev, st.st_ino}) > 0;
}
