#pragma once
// Whether two names reach one file. Names are case-sensitive on Linux, so two
// names that differ only in letter case are two files.
#include <string>

// True when both names exist and have the same device and inode (hard links,
// symlinks, "..", doubled slashes), or when they are the same path once the
// existing part of each is resolved (a destination that does not exist yet).
bool IsSameFile(const std::string& a, const std::string& b);
