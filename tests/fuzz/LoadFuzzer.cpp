// Loads each input as a video or photo: no crash, no hang, no undefined
// behaviour, and no exception out of the loader, whatever the bytes.
#include <exception>
#include <string>

#include "FuzzInput.h"
#include "model/MediaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name = WriteFuzzInput(data, size, "load");
  if (name.empty()) return 0;
  try {
    TMP4File file;
    std::string failure;
    file.LoadFile(name, &failure);
  } catch (const std::exception& e) {
    FuzzFault(std::string("the loader let an exception out: ") + e.what());
  }
  ::unlink(name.c_str());
  return 0;
}
