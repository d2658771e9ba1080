/*
 * Tests a folder by really creating a file in it and deleting it again.
 */
#include "platform/FolderTest.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace platform {

bool IsFolderWritable(const std::string& folder) {
  if (folder.empty()) return false;
  std::string pattern = folder;
  if (pattern.back() != '/') pattern += '/';
  pattern += "$XXXXXX";
  // mkostemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer,
  // which unlink then uses.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool closed = close(fd) == 0;
  bool removed = unlink(name.data()) == 0;
  return closed && removed;
}

}  // namespace platform
