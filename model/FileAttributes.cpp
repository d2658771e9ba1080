/*
 * Forwards the model's file-time and folder queries to the platform layer; only SetFileDateTime
 * adds a rule, refusing 0.0 before the file is touched and reporting success for access and
 * modification time together.
 */
#include "model/FileAttributes.h"

#include "platform/FileTimes.h"
#include "platform/FolderTest.h"

double GetFileModificationTime(const std::string& fileName) {
  return platform::GetFileModificationTime(fileName);
}

double GetFileCreationTime(const std::string& fileName) {
  return platform::GetFileCreationTime(fileName);
}

bool SetFileDateTime(const std::string& fileName, double dateTime) {
  if (dateTime == 0.0) return false;
  return platform::SetFileTimesUTC(fileName, dateTime).AccessAndModificationSet;
}

bool IsFolderWritable(const std::string& folder) { return platform::IsFolderWritable(folder); }
