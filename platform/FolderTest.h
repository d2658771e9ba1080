#pragma once
// Whether a file can be created in a folder.
#include <string>

namespace platform {

// Creates a uniquely named file with the prefix "$" in the folder (mkstemp)
// and removes it again; true only when both succeed. An empty name is false.
bool IsFolderWritable(const std::string& folder);

}  // namespace platform
