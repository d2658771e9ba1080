#pragma once
// Replacing a file safely through the durable commit (DurableFile.h): the
// bytes go to a temporary file in the same folder, are flushed, renamed over
// the target and the folder synced. A failure before the rename leaves the
// old file as it was and says why.
#include <string>
#include <string_view>

// Writes `bytes` to `path`, replacing any file of that name. Returns false
// (with a reason in *error when given) when any step fails.
bool AtomicWriteFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Reads a whole file. Returns false when it cannot be opened or read, or is
// no regular file (a folder, a named pipe: failed at once, never waited on);
// a missing file sets *missing (when given) to true.
bool ReadWholeFile(const std::string& path, std::string& bytes, bool* missing = nullptr);
