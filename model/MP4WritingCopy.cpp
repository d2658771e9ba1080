// The copy methods, the temporary copy file and the write-back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "model/MP4Writing_Main.h"

#include "platform/FileIdentity.h"
#include "platform/FileTimes.h"
#include "model/ModelHost.h"
#include "model/StreamHelper.h"
#include "model/CopyCompare.h"
#include "platform/PathNames.h"
#include "platform/RuntimeText.h"
#include "platform/WholeReadWrite.h"

namespace fs = std::filesystem;

// ---- The temporary copy file ----

TTempCopy::TTempCopy(const std::string& destName) : TDurableFile(destName) {
  // The base constructor reports trouble through Ok(); throwing here means a TTempCopy that exists
  // has passed that check, so the copy methods below use its descriptor without asking again.
  if (!Ok()) throw EStreamError(Error());
}

// ---- Helpers shared with the validation ----

// Brings a written file's data to the disk and drops its cached pages, so
// that a following compare reads what the disk holds.
void FlushAndDropCache(int fd, const std::string& name) {
  // The flush has to come first: POSIX_FADV_DONTNEED does not drop dirty pages, so a compare could
  // otherwise be answered from memory. The advice is only a hint, which is why its result is
  // ignored.
  if (::fdatasync(fd) != 0) throw EWriteError(ErrnoText("cannot flush", name, errno));
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

void FlushAndDropCache(const std::string& name) {
  // Read-only is enough, since both calls act on the file's data and not on what was written
  // through this descriptor.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EWriteError(ErrnoText("cannot open", name + " to flush it", errno));
  try {
    FlushAndDropCache(fd, name);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

// Both writers below ask this before they create a temporary file, because a commit over the
// source would replace the only original.
bool DestinationIsSource(const std::string& source, const std::string& dest) {
  return IsSameFile(source, dest);
}

// ---- Copy methods ----

TCopyMethod ChooseCopyMethod(const TCopyOrder& file) {
  // Without a PRIM box the whole source is kept and its mvhd becomes the PRIM box. With one, a
  // moov at the end is cut off and replaced; a moov elsewhere cannot be cut off, so it stays as a
  // free box with its mvhd marked OOLD.
  if (!file.HasPRIM) return TCopyMethod::RenamePRIM;
  return file.MoovIsLast ? TCopyMethod::UpToMoov : TCopyMethod::RenameOOLD;
}

namespace {

// The first `count` source bytes (the kept part) into the empty copy; false
// when Esc stopped it.
bool CopyKeptPart(int64_t count, TTempCopy& temp, TFileReadStream& source) {
  // A short count is treated as a stop, so a partial prefix is never patched or extended.
  return CopyFileWithProgress(temp.Fd(), source.Fd(), count, source.FileName(), temp.DestName()) == count;
}

}  // namespace

// Refusals return false with job.Error set, while read and write failures leave as exceptions. On
// success the job owns a flushed temporary file that has not been committed yet.
bool WriteMP4Copy(const TCopyOrder& order, const TWriteOptions& options, TMP4CopyJob& job) {
  job = TMP4CopyJob();
  job.Order = order;
  job.Options = options;
  // Refers to the job's own copy of the order, so job.Order must be filled before this line.
  const TCopyOrder& file = job.Order;
  if (!file.HasMoovAndMdat || !file.SizeMatches || !file.Loaded) {
    job.Error = "not written: no moov and mdat box, or the file size does not match its boxes";
    return false;
  }
  const TMP4File& boxes = *file.Loaded;
  if (file.DestName.empty()) {
    job.Error = "not written: no destination name";
    return false;
  }
  if (DestinationIsSource(file.FileName, file.DestName)) {
    job.Error = "not written: the destination is the source file";
    return false;
  }
  const int64_t moov = LastRootMoovIndex(boxes);
  const int64_t mvhd = MarkedMvhdIndex(boxes);
  if (moov < 0 || mvhd < 0) {
    job.Error = "not written: no mvhd box in the last moov box";
    return false;
  }
  job.Method = ChooseCopyMethod(file);
  job.Tag = job.Method == TCopyMethod::RenameOOLD ? "OOLD" : "PRIM";
  if (job.Method == TCopyMethod::UpToMoov) {
    // The kept part ends where the old moov starts: with a moov at 5000 in a file of 5200 bytes,
    // 5000 bytes are copied and the new moov begins at 5000.
    job.PrefixLength = boxes.Atoms[size_t(moov)].Position;
    if (!file.MoovIsLast || job.PrefixLength <= 0) {
      job.Error = "not written: the moov box is not the last box";
      return false;
    }
  } else {
    // All bytes are kept at their old positions, so the absolute chunk offsets in the carried trak
    // boxes still point at the media data.
    job.PrefixLength = file.FileSize;
    job.MoovPosition = boxes.Atoms[size_t(moov)].Position;
    job.MvhdPosition = boxes.Atoms[size_t(mvhd)].Position;
  }

  TMemoryStream newMoov;
  try {
    // Built before the temporary file exists, so a refused moov costs no copying.
    BuildNewMoov(file, job.Options, newMoov, &job.Items);
  } catch (const EBuildRefused& e) {
    job.Error = std::string("not written: ") + e.what();
    return false;
  }
  if (newMoov.Empty()) {
    job.Error = "not written: the new moov box came out empty";
    return false;
  }
  job.NewMoov = newMoov.Vector();

  auto temp = std::make_shared<TTempCopy>(file.DestName);
  {
    TFileReadStream source(file.FileName);
    // The source open is the file as it was loaded (one written again since,
    // also to the same size, would be copied with the box list of another).
    if (!platform::StillAsStamped(source.Fd(), {file.FileSize, file.LoadedModificationNs})) {
      job.Error = "not written: the source changed since it was loaded";
      return false;
    }
    // Copies through the descriptor whose stamp was just checked, not through a second open by
    // name.
    if (!CopyKeptPart(job.PrefixLength, *temp, source)) {
      job.Error = "copy stopped by Esc, not written";
      return false;
    }
    TFileWriteStream dest(temp->Fd(), temp->DestName());
    // The new moov is appended at the end of the file, so a wrong length here would shift it.
    if (dest.Size() != job.PrefixLength) {
      job.Error = "not written: the copied part of the source is " + IntToStr(dest.Size()) +
                  " bytes, not " + IntToStr(job.PrefixLength);
      return false;
    }
    if (job.Method != TCopyMethod::UpToMoov) {
      // A box starts with four size bytes and then its type, so +4 changes the type alone: a moov
      // at 1000 is renamed in bytes 1004 to 1007, and its size still spans the same content.
      WriteTypeAt(job.MoovPosition + 4, dest, "free");
      WriteTypeAt(job.MvhdPosition + 4, dest, job.Tag);
    }
    dest.Seek(dest.Size());
    dest.WriteBuffer(job.NewMoov.data(), job.NewMoov.size());
    dest.Close();
  }
  FlushAndDropCache(temp->Fd(), temp->DestName());
  // The name must be taken before the move below empties the pointer.
  job.TempName = temp->Name();
  job.Temp = std::move(temp);
  return true;
}

bool WriteAndValidateMP4Copy(const TCopyOrder& file, const TWriteOptions& options, double fileTimeUTC) {
  TMP4CopyJob job;
  std::string error;
  try {
    if (WriteMP4Copy(file, options, job)) {
      job.FileTime = fileTimeUTC;
      // The validation's verdict is returned directly; the cleanup below serves refusals and
      // exceptions, including those thrown by the validation.
      return ValidateMP4Copy(job);
    }
    error = job.Error;
  } catch (const std::exception& e) {
    error = std::string("not written: ") + e.what();
  }
  job.Temp.reset();  // removes a copy that was not proven
  job.TempName.clear();
  ModelHost().ProcessLogError(BaseName(file.FileName) + "     ERROR: " + error);
  return false;
}

// ---- Write-back ----

bool WriteBackMP4Copy(TMP4File& file, std::string* error) {
  // A stop request left from an earlier run must not end this copy.
  ModelHost().ClearStopRequested();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Exactly one PRIM box, inside a root free box, no OOLD box, moov last.
  int64_t prim = -1, primCount = 0, ooldCount = 0;
  for (size_t i = 0; i < file.Atoms.Count(); ++i) {
    const TAtom& a = file.Atoms[i];
    if (a.Type == "PRIM") {
      ++primCount;
      prim = int64_t(i);
    }
    if (a.Type == "OOLD") ++ooldCount;
  }
  // The kept part is the first state only if one PRIM box marks it; an OOLD box would mean that an
  // intermediate moov also lies in front of the last one.
  if (!file.HasPRIM || !file.MoovIsLast || !file.SizeMatches || primCount != 1 || ooldCount != 0)
    return fail("not a copy with exactly one PRIM box, no OOLD box and its moov last");
  const TAtom& primBox = file.Atoms[size_t(prim)];
  // The clamp keeps a parent index of -1 from becoming a huge size_t; the test that follows still
  // rejects it.
  const TAtom* freeBox = file.Atoms.Get(size_t(std::max<int64_t>(primBox.ParentIndex, 0)));
  if (primBox.ParentIndex < 0 || !freeBox || freeBox->Type != "free" || freeBox->ParentIndex != -1)
    return fail("the PRIM box is not inside a root free box");
  const int64_t moov = LastRootMoovIndex(file);
  if (moov < 0) return fail("no moov box");
  // Cutting here drops the moov that was added later and leaves the first file, apart from two box
  // types.
  const int64_t prefix = file.Atoms[size_t(moov)].Position;
  if (prefix <= 0 || freeBox->Position + 8 > prefix || primBox.Position + 8 > prefix)
    return fail("the kept boxes do not lie before the last moov box");
  if (file.DestName.empty()) return fail("no destination name");
  if (DestinationIsSource(file.FileName, file.DestName))
    return fail("the destination is the source file");

  std::string tempName;
  try {
    TTempCopy temp(file.DestName);
    {
      TFileReadStream source(file.FileName);
      if (!platform::StillAsStamped(source.Fd(), {file.FileSize, file.LoadedModificationNs}))
        return fail("the source changed since it was loaded");
      if (!CopyKeptPart(prefix, temp, source)) return fail("stopped by Esc");
      TFileWriteStream dest(temp.Fd(), temp.DestName());
      // OverWriteFreePrim2MoovMvhd: the kept boxes get back their first types.
      WriteTypeAt(primBox.Position + 4, dest, "mvhd");
      WriteTypeAt(freeBox->Position + 4, dest, "moov");
      dest.Close();
    }
    FlushAndDropCache(temp.Fd(), temp.DestName());

    // Proof: the length of the kept part, and exactly the two type changes.
    TMP4ValidateCopy cmp;
    // With the free box at 1000 and PRIM at 1008, the expected differences are 1004 (free to moov)
    // and 1012 (PRIM to mvhd). All four letters differ in each pair and equal bytes lie between
    // them, which gives exactly two runs, the outer box first.
    bool ran = cmp.CompareRange(file.FileName, temp.Fd(), temp.Name(), 4096, uint64_t(prefix));
    struct stat st {};
    bool ok = ran && cmp.Finished && ::fstat(temp.Fd(), &st) == 0 && uint64_t(st.st_size) == uint64_t(prefix) &&
              cmp.DiffCount == 2 && cmp.Diffs.size() == 2 &&
              cmp.Diffs[0].First == freeBox->Position + 4 && cmp.Diffs[0].Bytes1 == "free" &&
              cmp.Diffs[0].Bytes2 == "moov" && cmp.Diffs[1].First == primBox.Position + 4 &&
              cmp.Diffs[1].Bytes1 == "PRIM" && cmp.Diffs[1].Bytes2 == "mvhd";
    if (!ok)
      return fail(cmp.Message + "the written file is not the source's first state, " +
                  UIntToStr(cmp.DiffCount) + " differences..");
    std::string why;
    // The restored file must also read back properly before the commit; each earlier return leaves
    // the temporary copy uncommitted.
    if (!ReadBackRestoredFile(temp.Fd(), temp.Name(), file, why)) return fail(why + "not written");
    // A zero time field (read as 1904-01-01) sets no file time.
    const double times =
        file.PrimCreationTime != 0.0 && file.PrimCreationTime != kMP4Epoch ? file.PrimCreationTime : 0.0;
    if (!temp.Commit(&why, times)) return fail(why);
  } catch (const std::exception& e) {
    // Exceptions end as a reason text, just like the refusals above.
    return fail(e.what());
  }
  return true;
}
