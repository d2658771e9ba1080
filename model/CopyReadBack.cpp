// The read-back of a written video copy: the copy is parsed by the box
// reader as any stranger's file would be, and what it states is checked
// against what was asked for and against its source.
#include <algorithm>
#include <cmath>
#include <set>

#include "model/StreamTexts.h"
#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/VideoTime.h"
#include "platform/RuntimeText.h"

namespace {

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
  return f.Atoms[size_t(moov)].DataEnd - ChildrenEnds(f)[size_t(moov)];
}

// The paths of the boxes below the last root moov that hold children and
// bytes after them that are no box.
std::set<std::string> PathsWithBytesAfterChildren(const TMP4File& f) {
  const int64_t moov = LastRootMoovIndex(f);
  std::vector<bool> parent(f.Atoms.Count(), false), under(f.Atoms.Count(), false);
  for (size_t i = 0; i < f.Atoms.Count(); ++i) {
    const int64_t p = f.Atoms[i].ParentIndex;
    if (p < 0) continue;
    parent[size_t(p)] = true;
    under[i] = p == moov || under[size_t(p)];
  }
  const std::vector<int64_t> ends = ChildrenEnds(f);
  std::set<std::string> out;
  for (size_t i = 0; i < f.Atoms.Count(); ++i)
    if (under[i] && parent[i] && ends[i] < f.Atoms[i].DataEnd) out.insert(f.Atoms[i].FullPath);
  return out;
}

// Every container of the new moov is filled by its children, unless the
// source's box of that path was not.
bool NoBytesBetweenChildren(const TMP4File& src, const TMP4File& copy, std::string& why) {
  const auto allowed = PathsWithBytesAfterChildren(src);
  for (const std::string& path : PathsWithBytesAfterChildren(copy))
    if (!allowed.count(path)) {
      why = "bytes that are no box stand among the children of " + SanitizeUtf8(AnsiToUtf8(path)) +
            " in the copy read back, ";
      return false;
    }
  return true;
}

// The copy's udta items (whole boxes), udta/meta, meta and Xtra items are
// the ones the new moov was built with, in their order.
bool ItemsRight(const TMoovItems& want, const TMP4File& copy, std::string& why) {
  std::vector<std::vector<uint8_t>> udta;
  for (const auto& a : copy.Atoms)
    if (a->ParentPath == "\\\\moov\\udta\\" && a->Type != "meta" && a->Type != "Xtra")
      udta.push_back(a->OriginalBytes.ToVector());
  auto same = [](const std::vector<TMoovItems::TItem>& w, const TMetaItemList& l) {
    if (w.size() != l.Count()) return false;
    for (size_t i = 0; i < w.size(); ++i)
      if (w[i].Key != l[i].Key || w[i].DataType != l[i].DataType || w[i].Value != l[i].Value.Vector()) return false;
    return true;
  };
  bool xtra = want.Xtra.size() == copy.XtraItems.Count();
  for (size_t i = 0; xtra && i < want.Xtra.size(); ++i) {
    const TXtraData& x = copy.XtraItems[i];
    xtra = x.Name == want.Xtra[i].Key && x.ValueType == want.Xtra[i].DataType && x.Value.Vector() == want.Xtra[i].Value;
  }
  const char* list = udta != want.UdtaBoxes                ? "udta"
                     : !same(want.UdtaMeta, copy.UdtaMetaItems) ? "udta/meta"
                     : !same(want.Meta, copy.MetaItems)       ? "meta"
                     : !xtra                                  ? "Xtra"
                                                              : nullptr;
  if (!list) return true;
  why = std::string("the ") + list + " items read back are not the ones written, ";
  return false;
}

// The times the copy's headers must state.
bool HeaderTimesRight(const TCopyOrder& order, const TMoovItemRules& rules, const TMP4File& src,
                      const TMP4File& copy, std::string& why) {
  auto expected = [&](double sourceValue) {
    if (!rules.HeaderTimes) return Seconds(sourceValue);
    return rules.ZeroHeaderTimes ? 0 : Seconds(order.NewTime.Value);
  };
  if (Seconds(copy.TimeTub.GetTime(kTimeHeader).Value) != expected(src.TimeTub.GetTime(kTimeHeader).Value)) {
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
bool MetadataRight(const TCopyOrder& src, const TMoovItemRules& rules, const TMP4File& copy, std::string& why) {
  if (rules.CreationDateKey) {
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
    const bool keyRight = rules.LocationKey ? key && Text(key->Value) == text : key == nullptr;
    bool udtaRight = true;
    if (rules.UdtaLocation) {
      udtaRight = false;
      for (const auto& u : copy.UdtaItems)
        if (u->Name == "\u00A9xyz") udtaRight = Text(u->Value) == text;
    }
    if (!keyRight || !udtaRight) {
      why = "the location read back is not the one asked for, ";
      return false;
    }
  } else if (copy.GeotagTub.Source(kPlaceUdtaXyz)->Valid || copy.GeotagTub.Source(kPlaceAppleIso6709)->Valid) {
    why = "the copy read back still states the location that was cleared, ";
    return false;
  }
  return true;
}

}  // namespace

bool ReadBackMP4Copy(const TMP4CopyJob& job, int copyFd, std::string& why) {
  if (!job.Order.Loaded) {
    why = "no box list of the source, ";
    return false;
  }
  const TCopyOrder& order = job.Order;
  const TMP4File& src = *order.Loaded;
  const TMoovItemRules rules = MoovItemRules(order.TimeChanged, order.GeotagChanged, order.Geotag.Valid, job.Options);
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
    return NoBytesBetweenChildren(src, *copy, why) && ItemsRight(job.Items, *copy, why) &&
           HeaderTimesRight(order, rules, src, *copy, why) && MetadataRight(order, rules, *copy, why);
  } catch (const std::exception& e) {
    why = std::string("the copy cannot be read back: ") + e.what() + ", ";
    return false;
  }
}

namespace {

// The mvhd and the traks of the last root moov, in file order, as read.
std::vector<std::span<const uint8_t>> MovieBoxes(const TMP4File& f) {
  std::vector<std::span<const uint8_t>> out;
  const int64_t moov = LastRootMoovIndex(f);
  const int64_t mvhd = MarkedMvhdIndex(f);
  if (mvhd >= 0) out.push_back(f.Atoms[size_t(mvhd)].OriginalBytes.Span());
  for (const auto& a : f.Atoms)
    if (a->ParentIndex == moov && a->Type == "trak") out.push_back(a->OriginalBytes.Span());
  return out;
}

// The restored moov holds the movie of the copy's appended moov, which was
// built from it: the same mvhd and traks outside their header times.
bool SameMovieAsCopy(const TMP4File& restored, const TMP4File& copy, std::string& why) {
  const auto a = MovieBoxes(restored), b = MovieBoxes(copy);
  bool same = a.size() == b.size() && MarkedMvhdIndex(copy) >= 0;
  for (size_t i = 0; same && i < a.size(); ++i) same = HeaderTimesCleared(a[i]) == HeaderTimesCleared(b[i]);
  if (!same) why = "the restored movie header and tracks are not the ones of the copy's moov, ";
  return same;
}

}  // namespace

bool ReadBackRestoredFile(int fd, const std::string& name, const TMP4File& copy, std::string& why) {
  try {
    auto f = ParseOpenFile(fd, name);
    if (!WholeFileReads(*f, why)) return false;
    if (f->HasPRIM || LastRootMoovIndex(*f) < 0 || MarkedMvhdIndex(*f) < 0) {
      why = "the file read back is not a source with its moov and mvhd, ";
      return false;
    }
    return SameMovieAsCopy(*f, copy, why);
  } catch (const std::exception& e) {
    why = std::string("the file cannot be read back: ") + e.what() + ", ";
    return false;
  }
}

std::string BoxTypeGlyphs(const std::string& bytes) { return ControlBytesToGlyphs(bytes); }
