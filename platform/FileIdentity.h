#pragma once
// Whether two names reach one file. Names are case-sensitive on Linux, so two
// names that differ only in letter case are two files.
#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

// True when both names exist and have the same device and inode (hard links,
// symlinks, "..", doubled slashes), or when they are the same path once the
// existing part of each is resolved (a destination that does not exist yet).
bool IsSameFile(const std::string& a, const std::string& b);

// The files (device and inode, symbolic links followed) that a set of names
// reach when they are added: a later name is asked whether it reaches one of
// them.
class TFileIdentitySet {
 public:
  void Add(const std::string& name);
  // True when the name exists and reaches one of the files added.
  bool Contains(const std::string& name) const;

 private:
  std::set<std::pair<dev_t, ino_t>> ids_;
};
