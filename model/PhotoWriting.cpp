#include "model/PhotoWriting.h"

#include <filesystem>

#include "model/ModelHost.h"
#include "model/MyTypes.h"

void WriteJPGCopy(TMP4File&) {}

bool ValidateJPGCopy(TMP4File& file) {
  file.CopyValidated = false;
  ModelHost().ProcessLogError(std::filesystem::path(file.FileName).filename().string() +
                              "     ERROR: not written: photo copies are not supported yet");
  return false;
}
