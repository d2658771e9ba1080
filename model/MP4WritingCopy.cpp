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
#include "model/CustomUtils.h"
#include "model/ModelHost.h"
#include "model/StreamHelper.h"
#include "model/filecompare.h"
#include "platform/RuntimeText.h"

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// Passes writes to a destination file stream and has the kernel start
// writing each finished stretch of the file to the disk while the copy goes
// on, so the flush at the end has little left to do.
class TWriteBehindStream final : public TStream {
 public:
  TWriteBehindStream(TStream& inner, const std::string& name)
      : inner_(inner), fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TWriteBehindStream() override {
    if (fd_ >= 0) ::close(fd_);
  }
  TWriteBehindStream(const TWriteBehindStream&) = delete;
  TWriteBehindStream& operator=(const TWriteBehindStream&) = delete;

  size_t Read(void* buffer, size_t count) override { return inner_.Read(buffer, count); }
  size_t Write(const void* buffer, size_t count) override {
    size_t n = inner_.Write(buffer, count);
    const int64_t pos = inner_.Position();
    if (fd_ >= 0 && pos >= started_ + kStretch) {
      ::sync_file_range(fd_, started_, pos - started_, SYNC_FILE_RANGE_WRITE);
      started_ = pos;
    }
    return n;
  }
  int64_t Size() const override { return inner_.Size(); }
  int64_t Position() const override { return inner_.Position(); }
  void Seek(int64_t position) override { inner_.Seek(position); }
  std::string FileName() const override { return inner_.FileName(); }

 private:
  static constexpr int64_t kStretch = 8 << 20;
  TStream& inner_;
  int fd_;
  int64_t started_ = 0;
};

}  // namespace

// ---- The temporary copy file ----

TTempCopy::TTempCopy(const std::string& destName) {
  fs::path dir = fs::path(destName).parent_path();
  if (dir.empty()) dir = ".";
  std::string templ = (dir / ".veltrano-XXXXXX.part").string();
  int fd = ::mkstemps(templ.data(), 5);
  if (fd < 0)
    throw EStreamError("cannot create a file in " + dir.string() + ": " + ErrnoText(errno));
  name_ = templ;
  // The permissions an ordinarily created file gets.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
}

TTempCopy::~TTempCopy() {
  if (!name_.empty()) ::unlink(name_.c_str());
}

// ---- Helpers shared with the validation ----

// Brings a written file's data to the disk and drops its cached pages, so
// that a following compare reads what the disk holds.
void FlushAndDropCache(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EWriteError("cannot open " + name + " to flush it: " + ErrnoText(errno));
  int rc = ::fdatasync(fd);
  int err = errno;
  if (rc == 0) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
  if (rc != 0) throw EWriteError("cannot flush " + name + ": " + ErrnoText(err));
}

// Renames a proven copy to its destination name (replacing a file of that
// name) and makes the rename durable. False with *error when it fails.
bool CommitCopy(const std::string& tempName, const std::string& destName, std::string* error) {
  if (::rename(tempName.c_str(), destName.c_str()) != 0) {
    if (error) *error = "cannot rename the copy to its destination name: " + ErrnoText(errno);
    return false;
  }
  fs::path dir = fs::path(destName).parent_path();
  if (dir.empty()) dir = ".";
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

bool DestinationIsSource(const std::string& source, const std::string& dest) {
  return IsSameFile(source, dest);
}

// ---- Copy methods ----

TCopyMethod ChooseCopyMethod(const TMP4File& file) {
  if (!file.HasPRIM) return TCopyMethod::RenamePRIM;
  return file.MoovIsLast ? TCopyMethod::UpToMoov : TCopyMethod::RenameOOLD;
}

namespace {

// Every source byte, then the last root moov's type and the marked mvhd's
// type overwritten (unless the copy was stopped). Returns the bytes copied.
int64_t CopyRenamingMoov(const TMP4CopyJob& job, TStream& dest, TStream& source) {
  dest.Seek(0);
  int64_t copied = CopyStreamWithProgress(dest, source, 0);
  if (copied == job.PrefixLength) {
    WriteTypeAt(job.MoovPosition + 4, dest, "free");
    WriteTypeAt(job.MvhdPosition + 4, dest, job.Tag);
  }
  dest.Seek(dest.Size());
  return copied;
}

// The source bytes before the last root moov.
int64_t CopyUpToMoov(int64_t moovStart, TStream& dest, TStream& source) {
  dest.Seek(0);
  int64_t copied = moovStart > 0 ? CopyStreamWithProgress(dest, source, moovStart) : 0;
  dest.Seek(dest.Size());
  return copied;
}

std::string BaseName(const std::string& name) { return fs::path(name).filename().string(); }

}  // namespace

bool WriteMP4Copy(TMP4File& file, TMP4CopyJob& job) {
  job = TMP4CopyJob();
  if (!file.HasMoovAndMdat || !file.SizeMatches) {
    job.Error = "not written: no moov and mdat box, or the file size does not match its boxes";
    return false;
  }
  if (file.DestName.empty()) {
    job.Error = "not written: no destination name";
    return false;
  }
  if (DestinationIsSource(file.FileName, file.DestName)) {
    job.Error = "not written: the destination is the source file";
    return false;
  }
  const int64_t moov = LastRootMoovIndex(file);
  const int64_t mvhd = MarkedMvhdIndex(file);
  if (moov < 0 || mvhd < 0) {
    job.Error = "not written: no mvhd box in the last moov box";
    return false;
  }
  job.Method = ChooseCopyMethod(file);
  job.Tag = job.Method == TCopyMethod::RenameOOLD ? "OOLD" : "PRIM";
  if (job.Method == TCopyMethod::UpToMoov) {
    job.PrefixLength = file.Atoms[size_t(moov)].Position;
    if (!file.MoovIsLast || job.PrefixLength <= 0) {
      job.Error = "not written: the moov box is not the last box";
      return false;
    }
  } else {
    job.PrefixLength = file.FileSize;
    job.MoovPosition = file.Atoms[size_t(moov)].Position;
    job.MvhdPosition = file.Atoms[size_t(mvhd)].Position;
  }

  TMemoryStream newMoov;
  try {
    BuildNewMoov(file, newMoov);
  } catch (const EBuildRefused& e) {
    job.Error = std::string("not written: ") + e.what();
    return false;
  }
  if (newMoov.Empty())
    ModelHost().MessageBox("Huh?, the new moov stream is zero length in file" + file.FileName);
  job.NewMoov = newMoov.Vector();

  TTempCopy temp(file.DestName);
  {
    TFileReadStream source(file.FileName);
    if (source.Size() != file.FileSize) {
      job.Error = "not written: the source changed since it was loaded";
      return false;
    }
    TFileWriteStream file(temp.Name());
    TWriteBehindStream dest(file, temp.Name());
    int64_t copied = job.Method == TCopyMethod::UpToMoov
                         ? CopyUpToMoov(job.PrefixLength, dest, source)
                         : CopyRenamingMoov(job, dest, source);
    if (copied != job.PrefixLength) {
      job.Error = "copy stopped by Esc, not written";
      return false;
    }
    if (dest.Size() == 0) ModelHost().MessageBox("Huh?, the base is zero length");
    dest.Seek(dest.Size());
    dest.WriteBuffer(job.NewMoov.data(), job.NewMoov.size());
    file.Close();
  }
  FlushAndDropCache(temp.Name());
  job.TempName = temp.Release();
  return true;
}

bool WriteAndValidateMP4Copy(TMP4File& file) {
  file.CopyValidated = false;
  TMP4CopyJob job;
  std::string error;
  try {
    if (WriteMP4Copy(file, job)) return ValidateMP4Copy(file, job);
    error = job.Error;
  } catch (const std::exception& e) {
    error = std::string("not written: ") + e.what();
  }
  if (!job.TempName.empty()) ::unlink(job.TempName.c_str());
  ModelHost().ProcessLogError(BaseName(file.FileName) + "     ERROR: " + error);
  return false;
}

// ---- Write-back ----

bool WriteBackMP4Copy(TMP4File& file, std::string* error) {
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
  if (!file.HasPRIM || !file.MoovIsLast || !file.SizeMatches || primCount != 1 || ooldCount != 0)
    return fail("not a copy with exactly one PRIM box, no OOLD box and its moov last");
  const TAtom& primBox = file.Atoms[size_t(prim)];
  const TAtom* freeBox = file.Atoms.Get(size_t(std::max<int64_t>(primBox.ParentIndex, 0)));
  if (primBox.ParentIndex < 0 || !freeBox || freeBox->Type != "free" || freeBox->ParentIndex != -1)
    return fail("the PRIM box is not inside a root free box");
  const int64_t moov = LastRootMoovIndex(file);
  if (moov < 0) return fail("no moov box");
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
      if (source.Size() != file.FileSize) return fail("the source changed since it was loaded");
      TFileWriteStream dest(temp.Name());
      if (CopyUpToMoov(prefix, dest, source) != prefix) return fail("stopped by Esc");
      // OverWriteFreePrim2MoovMvhd: the kept boxes get back their first types.
      WriteTypeAt(primBox.Position + 4, dest, "mvhd");
      WriteTypeAt(freeBox->Position + 4, dest, "moov");
      dest.Close();
    }
    FlushAndDropCache(temp.Name());

    // Proof: the length of the kept part, and exactly the two type changes.
    TMP4ValidateCopy cmp;
    bool ran = cmp.CompareRange(file.FileName, temp.Name(), 4096, uint64_t(prefix));
    bool ok = ran && cmp.Finished && fs::file_size(temp.Name()) == uint64_t(prefix) &&
              cmp.DiffCount == 2 && cmp.Diffs.size() == 2 &&
              cmp.Diffs[0].First == freeBox->Position + 4 && cmp.Diffs[0].Bytes1 == "free" &&
              cmp.Diffs[0].Bytes2 == "moov" && cmp.Diffs[1].First == primBox.Position + 4 &&
              cmp.Diffs[1].Bytes1 == "PRIM" && cmp.Diffs[1].Bytes2 == "mvhd";
    if (!ok)
      return fail(cmp.Message + "the written file is not the source's first state, " +
                  UIntToStr(cmp.DiffCount) + " differences..");
    std::string why;
    if (!CommitCopy(temp.Name(), file.DestName, &why)) return fail(why);
    temp.Release();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  // A zero time field (read as 1904-01-01) sets no file time.
  if (file.PrimCreationTime != 0.0 && file.PrimCreationTime != kMP4Epoch)
    SetFileDateTime(file.DestName, file.PrimCreationTime);
  return true;
}
