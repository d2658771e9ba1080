#include "platform/PathNames.h"

#include <filesystem>

// What follows the last '/', as std::filesystem::path::filename() gives it
// for these paths, without building a path.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string FolderOf(const std::string& path) {
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  return dir.empty() ? std::string(".") : dir.string();
}
