// The read-back of a written video copy: the copy is parsed by the box
// reader as any stranger's file would be, and what it states is checked
// against what was asked for and against its source.
#include <algorithm>
#include <cmath>

#include "model/CustomUtils.h"
#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/VideoTime.h"
#include "platform/RuntimeText.h"

namespace {

bool Opt(std::string_view name) { return ModelHost().Option(name); }

// Parses the file open at fd with the box reader and the decoders.
std::unique_ptr<TMP4File> ParseOpenFile(int fd, const std::string& name) {
  auto f = std::make_unique<TMP4File>();
  f->Source = std::make_unique<TFileReadStream>(fd, name);
  f->ParseMP4();
  f->Source.reset();
  return f;
}

// Root boxes fill the file exactly and the file has its movie and media.
bool WholeFileReads(const TMP4File& f, std::string& why) {
  if (!f.SizeMatches || !RootBlocksConsecutive(f) || !f.HasMoovAndMdat) {
    why = "the copy read back does not consist of whole boxes with a moov and an mdat, ";
    return false;
  }
  return true;
}

// The sample tables of every track of the last root moov, by path.
std::vector<std::pair<std::string, std::span<const uint8_t>>> SampleTables(const TMP4File& f) {
  const int64_t moov = LastRootMoovIndex(f);
  std::vector<std::pair<std::string, std::span<const uint8_t>>> out;
  for (size_t i = 0; i < f.Atoms.Count(); ++i) {
    const TAtom& a = f.Atoms[i];
    if (a.ParentType != "stbl") continue;
    int64_t root = int64_t(i);
    while (f.Atoms[size_t(root)].ParentIndex >= 0) root = f.Atoms[size_t(root)].ParentIndex;
    if (root == moov) out.emplace_back(a.FullPath, a.OriginalBytes.Span());
  }
  return out;
}

// The number of tracks of the last root moov.
size_t Traks(const TMP4File& f) {
  const int64_t moov = LastRootMoovIndex(f);
  return size_t(std::count_if(f.Atoms.begin(), f.Atoms.end(),
                              [&](const auto& a) { return a->ParentIndex == moov && a->Type == "trak"; }));
}

uint64_t Seconds(double time) { return MP4TimeSeconds(time, 1); }

// Bytes after the last readable child of the last root moov.
int64_t MoovTail(const TMP4File& f) {
  const int64_t moov = LastRootMoovIndex(f);
  if (moov < 0) return -1;
  int64_t end = f.Atoms[size_t(moov)].DataStart;
  for (const auto& a : f.Atoms)
    if (a->ParentIndex == moov) end = std::max(end, a->DataEnd);
  return f.Atoms[size_t(moov)].DataEnd - end;
}

// The times the copy's headers must state.
bool HeaderTimesRight(const TMP4File& src, const TMP4File& copy, std::string& why) {
  const bool patched = src.TimeChanged && !Opt("optcbDontChangeMvhdTkhdMdHd");
  const bool zero = Opt("optcbWriteZeroInMVHDAndOtherHeaders") || Opt("optcbDontWriteTimeAnyWhere");
  auto expected = [&](double sourceValue) {
    if (!patched) return Seconds(sourceValue);
    return zero ? 0 : Seconds(src.NewTime.Value);
  };
  if (Seconds(copy.TimeTub.GetTime(3).Value) != expected(src.TimeTub.GetTime(3).Value)) {
    why = "the movie header time read back is not the one asked for, ";
    return false;
  }
  if (copy.ExtraTimes.Count() != src.ExtraTimes.Count()) {
    why = "the copy read back has other header times than its source, ";
    return false;
  }
  for (size_t i = 0; i < src.ExtraTimes.Count(); ++i) {
    const TVideoTime& s = src.ExtraTimes[i].Time;
    const TVideoTime& c = copy.ExtraTimes[i].Time;
    if (s.Label != c.Label || Seconds(c.Value) != expected(s.Value)) {
      why = "the " + s.Label + " time read back is not the one asked for, ";
      return false;
    }
  }
  return true;
}

const TMetaData* MetaItem(const TMP4File& f, std::string_view key) {
  for (const auto& m : f.MetaItems)
    if (m->Key == key) return m.get();
  return nullptr;
}
std::string Text(const TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Data()), size_t(s.Size()));
}

// The creation-date key and the location items the copy must state.
bool MetadataRight(const TMP4File& src, const TMP4File& copy, std::string& why) {
  const bool metaBox = !Opt("optcbDontWriteMETABox");
  if (src.TimeChanged && metaBox && !Opt("optcbDontWriteTimeAnyWhere")) {
    const TMetaData* key = MetaItem(copy, "com.apple.quicktime.creationdate");
    if (!key || Text(key->Value) != VideoTimeToISO8601(src.NewTime)) {
      why = "the creation date read back is not the one asked for, ";
      return false;
    }
  }
  if (!src.GeotagChanged) return true;  // the place items are the source's (see ItemsRight)
  if (src.Geotag.Valid) {
    const std::string text = GeotagToISO6709(src.Geotag, false);
    const TMetaData* key = MetaItem(copy, "com.apple.quicktime.location.ISO6709");
    const bool keyRight = !metaBox || Opt("optcbMETARemoveLocationIfPresent") ? key == nullptr
                                                                               : key && Text(key->Value) == text;
    bool udtaRight = true;
    if (!Opt("optcbDontWriteUDTABox")) {
      udtaRight = false;
      for (const auto& u : copy.UdtaItems)
        if (u->Name == "\u00A9xyz") udtaRight = Text(u->Value) == text;
    }
    if (!keyRight || !udtaRight) {
      why = "the location read back is not the one asked for, ";
      return false;
    }
  } else if (copy.GeotagTub.Source(20)->Valid || copy.GeotagTub.Source(22)->Valid) {
    why = "the copy read back still states the location that was cleared, ";
    return false;
  }
  return true;
}

}  // namespace

bool ReadBackMP4Copy(const TMP4File& src, const TMP4CopyJob& job, int copyFd, std::string& why) {
  try {
    auto copy = ParseOpenFile(copyFd, job.TempName);
    if (!WholeFileReads(*copy, why)) return false;
    const int64_t moov = LastRootMoovIndex(*copy);
    if (moov < 0 || copy->Atoms[size_t(moov)].Position != job.PrefixLength ||
        copy->Atoms[size_t(moov)].BoxSize() != job.NewMoov.size()) {
      why = "the new moov is not the last box of the copy read back, ";
      return false;
    }
    if (MoovTail(*copy) != MoovTail(src)) {
      why = "the boxes of the new moov do not fill it as the source's filled its moov, ";
      return false;
    }
    const auto a = SampleTables(src), b = SampleTables(*copy);
    bool same = a.size() == b.size();
    for (size_t i = 0; same && i < a.size(); ++i)
      same = a[i].first == b[i].first && std::equal(a[i].second.begin(), a[i].second.end(),
                                                    b[i].second.begin(), b[i].second.end());
    if (!same || Traks(*copy) != Traks(src)) {
      why = "the tracks or sample tables read back are not the source's, ";
      return false;
    }
    return HeaderTimesRight(src, *copy, why) && MetadataRight(src, *copy, why);
  } catch (const std::exception& e) {
    why = std::string("the copy cannot be read back: ") + e.what() + ", ";
    return false;
  }
}

bool ReadBackRestoredFile(int fd, const std::string& name, std::string& why) {
  try {
    auto f = ParseOpenFile(fd, name);
    if (!WholeFileReads(*f, why)) return false;
    if (f->HasPRIM || LastRootMoovIndex(*f) < 0 || MarkedMvhdIndex(*f) < 0) {
      why = "the file read back is not a source with its moov and mvhd, ";
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    why = std::string("the file cannot be read back: ") + e.what() + ", ";
    return false;
  }
}

std::string BoxTypeGlyphs(const std::string& bytes) { return ControlBytesToGlyphs(bytes); }
