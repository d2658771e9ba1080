// Loads each input as a video or photo and, when it loads, writes its copy
// with a new time and place as a write run does (the order taken, the copy
// written, read back and compared, committed). A copy reported good must
// load again. The input's first byte also picks what is changed.
#include <exception>
#include <filesystem>
#include <string>

#include "FuzzInput.h"
#include "model/CopyOrder.h"
#include "model/MP4Writing_Main.h"
#include "model/MediaFile.h"
#include "model/PhotoWriting.h"
#include "platform/RuntimeText.h"

namespace {

void AskForChanges(TMP4File& f, uint8_t pick) {
  f.NewTime.Value = EncodeDateTime({2021, 3, 4, 10, 10, 10, 0});
  f.NewTime.HasOffset = (pick & 8) != 0;
  f.NewTime.ZoneOffset = 1.0;
  f.NewTime.Valid = true;
  f.TimeChanged = (pick & 16) == 0;
  f.Geotag = TextToGeotag("+52.37000+004.89000/");
  f.HasGeotag = true;
  f.GeotagChanged = (pick & 32) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string folder;
  const std::string name = WriteFuzzInput(data, size, "source", &folder);
  if (name.empty()) return 0;
  const std::filesystem::path dest = std::filesystem::path(folder) / "copies" / std::filesystem::path(name).filename();
  std::filesystem::create_directories(dest.parent_path());
  std::filesystem::remove(dest);
  try {
    TMP4File file;
    std::string failure;
    if (file.LoadFile(name, &failure)) {
      AskForChanges(file, data[0]);
      file.DestName = dest.string();
      const TCopyOrder order = TakeCopyOrder(file);
      bool good = false;
      if (order.IsMP4) {
        good = CheckBeforeWrite(order) && WriteAndValidateMP4Copy(order, ReadWriteOptions(), 0.0);
      } else {
        TJPGCopyJob job = PrepareJPGCopy(order);
        if (job.Error.empty() && job.Check.Valid) job = CommitJPGCopy(std::move(job), 0.0);
        good = job.Committed;
      }
      TMP4File copy;
      if (good && !copy.LoadFile(dest.string(), &failure)) FuzzFault("a copy reported good does not load: " + failure);
    }
  } catch (const std::exception& e) {
    FuzzFault(std::string("an exception came out: ") + e.what());
  }
  std::filesystem::remove(dest);
  ::unlink(name.c_str());
  return 0;
}
