#pragma once
// A file's times as the model reads and sets them, and the folder write
// test (over platform/FileTimes.h and platform/FolderTest.h).
#include <string>

// Local time day counts; -1.0 when missing, a folder, or (creation) not
// reported by the file system.
double GetFileModificationTime(const std::string& fileName);
double GetFileCreationTime(const std::string& fileName);
// Sets access and modification time to the value taken as UTC; false for 0.0
// or when the system refuses. The creation time cannot be set on Linux and
// is left as it is.
bool SetFileDateTime(const std::string& fileName, double dateTime);
bool IsFolderWritable(const std::string& folder);
