// The checks before a copy is written and the builder of the new `moov`.
#include <algorithm>
#include <limits>
#include <map>

#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/StreamHelper.h"
#include "model/VideoTime.h"
#include "platform/RuntimeText.h"

namespace {

bool Opt(std::string_view name) { return ModelHost().Option(name); }

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// ---- Work copies of the edited lists ----

struct TUdtaWork {
  std::string Name;  // UTF-8
  uint32_t Kind = 0;
  uint16_t Language = 0;
  std::vector<uint8_t> Value;
};
struct TMetaWork {
  std::string Key;  // UTF-8
  std::string Namespace;
  uint32_t DataType = 0;
  uint32_t Locale = 0;
  std::vector<uint8_t> Value;
};
struct TXtraWork {
  std::string Name;
  uint16_t ValueType = 0;
  std::vector<uint8_t> Value;
};

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<TUdtaWork> CopyUdta(const TUdtaItemList& list) {
  std::vector<TUdtaWork> out;
  for (const auto& it : list) out.push_back({it->Name, it->Kind, it->Language, it->Value.Vector()});
  return out;
}
std::vector<TMetaWork> CopyMeta(const TMetaItemList& list) {
  std::vector<TMetaWork> out;
  for (const auto& it : list)
    out.push_back({it->Key, it->Namespace, it->DataType, it->Locale, it->Value.Vector()});
  return out;
}
std::vector<TXtraWork> CopyXtra(const TXtraItemsList& list) {
  std::vector<TXtraWork> out;
  for (const auto& it : list) out.push_back({it->Name, it->ValueType, it->Value.Vector()});
  return out;
}

template <class T, class Pred>
void RemoveIf(std::vector<T>& v, Pred pred) {
  v.erase(std::remove_if(v.begin(), v.end(), pred), v.end());
}

// A name or key written as four type bytes: exactly four Windows-1252 bytes
// that convert back to the same text.
std::string FourAnsiBytes(const std::string& utf8, const char* what) {
  std::string ansi = Utf8ToAnsi(utf8);
  if (ansi.size() != 4 || AnsiToUtf8(ansi) != utf8)
    throw EBuildRefused(std::string(what) + " \"" + SanitizeUtf8(utf8) +
                        "\" is not four Windows-1252 characters");
  return ansi;
}

// Sizes of built boxes are 32-bit; a box that would not fit is refused.
uint32_t BoxSize32(uint64_t size, const char* what) {
  if (size > std::numeric_limits<uint32_t>::max())
    throw EBuildRefused(std::string(what) + " too large for a 32-bit box size");
  return uint32_t(size);
}

void Append(TMemoryStream& to, std::span<const uint8_t> bytes) {
  to.Seek(to.Size());
  to.WriteBuffer(bytes);
}

// Finishes a box: checks that it fits a 32-bit size and patches it.
void Finish(TMemoryStream& box, const char* what) {
  BoxSize32(uint64_t(box.Size()), what);
  PatchBoxSize(box);
}

// ---- The boxes as read ----

// The bytes of a box below the last root moov as read; refused when they were
// not loaded whole.
std::span<const uint8_t> AsRead(const TAtom& a) {
  if (a.OriginalBytes.size() != a.Size || a.Size < 8)
    throw EBuildRefused("the bytes of box " + SanitizeUtf8(AnsiToUtf8(a.Type)) + " at " +
                        IntToStr(a.Position) + " were not read whole");
  return a.OriginalBytes.Span();
}

// Writes creation and modification time of a header whose version byte
// stands at `at` + 8 within `bytes`; versions other than 0 and 1 and headers
// too short for their fields are left alone.
void PatchHeaderTimes(TMemoryStream& bytes, int64_t at, double time) {
  if (at < 0 || !InBounds(uint64_t(at), 12, uint64_t(bytes.Size()))) return;
  const uint8_t version = bytes.Data()[at + 8];
  if (version > 1) return;
  const uint64_t fields = version == 0 ? 8 : 16;
  if (!InBounds(uint64_t(at) + 12, fields, uint64_t(bytes.Size()))) return;
  bytes.Seek(at + 12);
  WriteMP4Time(bytes, time, version);
  WriteMP4Time(bytes, time, version);
}

struct TBuildState {
  const TMP4File& File;
  int64_t Moov = -1;                      // last root moov
  std::vector<int64_t> Children;          // its children, in list order
  std::map<int64_t, TMemoryStream> Rewritten;  // box index -> rewritten bytes
  std::vector<TUdtaWork> Udta;
  std::vector<TMetaWork> UdtaMeta;
  std::vector<TMetaWork> Meta;
  std::vector<TXtraWork> Xtra;

  explicit TBuildState(const TMP4File& f) : File(f) {}

  std::span<const uint8_t> Current(int64_t index) const {
    auto it = Rewritten.find(index);
    if (it != Rewritten.end()) return it->second.Bytes();
    return AsRead(File.Atoms[size_t(index)]);
  }
};

void UpdateUdtaLocation(TBuildState& s) {
  const TMP4File& f = s.File;
  if (Opt("optcbUDTARemoveLocationIfPresent"))
    RemoveIf(s.Udta, [](const TUdtaWork& u) { return Contains(u.Name, "xyz"); });
  if (f.Geotag.Valid) {
    RemoveIf(s.Udta, [](const TUdtaWork& u) { return Contains(u.Name, "\u00A9xyz"); });
    s.Udta.push_back({"\u00A9xyz", 1, 0, Bytes(GeotagToISO6709(f.Geotag, false))});
  } else if (const TGeotag* xyz = f.GeotagTub.Source(20); xyz && xyz->Valid) {
    RemoveIf(s.Udta, [](const TUdtaWork& u) { return Contains(u.Name, "\u00A9xyz"); });
  }
}

void UpdateMetaKeys(TBuildState& s) {
  const TMP4File& f = s.File;
  if (f.TimeChanged) {
    RemoveIf(s.Meta, [](const TMetaWork& m) { return Contains(m.Key, "creationdate"); });
    if (!Opt("optcbDontWriteTimeAnyWhere"))
      s.Meta.push_back({"com.apple.quicktime.creationdate", "mdta", 1, 0,
                        Bytes(VideoTimeToISO8601(f.NewTime))});
  }
  if (f.Geotag.Valid) {
    RemoveIf(s.Meta, [](const TMetaWork& m) { return Contains(m.Key, "location"); });
    s.Meta.push_back({"com.apple.quicktime.location.ISO6709", "mdta", 1, 0,
                      Bytes(GeotagToISO6709(f.Geotag, false))});
  }
  if (Opt("optcbMETARemoveLocationIfPresent"))
    RemoveIf(s.Meta, [](const TMetaWork& m) { return Contains(m.Key, "location"); });
  if (!f.Geotag.Valid) {
    if (const TGeotag* loc = f.GeotagTub.Source(22); loc && loc->Valid)
      RemoveIf(s.Meta, [](const TMetaWork& m) {
        return Contains(m.Key, "com.apple.quicktime.location.ISO6709");
      });
  }
}

// Header times of the mvhd and of every trak's tkhd and mdhd below the last
// root moov. A trak's bytes are taken as read once, before any box inside it
// is patched.
void WriteHeaderTimes(TBuildState& s) {
  if (Opt("optcbDontChangeMvhdTkhdMdHd")) return;
  const TMP4File& f = s.File;
  double time = f.NewTime.Value;
  if (Opt("optcbWriteZeroInMVHDAndOtherHeaders") || Opt("optcbDontWriteTimeAnyWhere")) time = -1.0;
  const TAtomlist& atoms = f.Atoms;

  auto rewritten = [&](int64_t index) -> TMemoryStream& {
    auto it = s.Rewritten.find(index);
    if (it == s.Rewritten.end()) {
      it = s.Rewritten.emplace(index, TMemoryStream()).first;
      it->second.Assign(AsRead(atoms[size_t(index)]));
    }
    return it->second;
  };
  auto isMoovChild = [&](int64_t index) {
    return index >= 0 && size_t(index) < atoms.Count() && atoms[size_t(index)].ParentIndex == s.Moov;
  };

  for (size_t i = 0; i < atoms.Count(); ++i) {
    const TAtom& a = atoms[i];
    if (a.Type == "mvhd" && isMoovChild(int64_t(i))) {
      PatchHeaderTimes(rewritten(int64_t(i)), 0, time);
    } else if (a.Type == "tkhd" || a.Type == "mdhd") {
      // tkhd: parent trak; mdhd: grandparent trak (trak/mdia/mdhd).
      int64_t trak = a.ParentIndex;
      if (a.Type == "mdhd" && trak >= 0) trak = atoms[size_t(trak)].ParentIndex;
      if (!isMoovChild(trak) || atoms[size_t(trak)].Type != "trak") continue;
      const TAtom& t = atoms[size_t(trak)];
      if (a.Position < t.Position || a.Position - t.Position + int64_t(a.Size) > int64_t(t.Size))
        continue;  // not inside the trak's bytes
      PatchHeaderTimes(rewritten(trak), a.Position - t.Position, time);
    }
  }
}

void WriteMoovHeaderAndMvhd(TBuildState& s, TMemoryStream& moov) {
  moov.Clear();
  TStreamHelper h(moov);
  h.WriteBE_UInt32(0);
  h.WriteRawText("moov");
  for (int64_t c : s.Children)
    if (s.File.Atoms[size_t(c)].Type == "mvhd") Append(moov, s.Current(c));
  Finish(moov, "moov");
}

void WriteUdtaItems(TBuildState& s, TMemoryStream& udta) {
  TStreamHelper h(udta);
  h.WriteBE_UInt32(0);
  h.WriteRawText("udta");
  for (const TUdtaWork& u : s.Udta) {
    if (u.Name == "Xtra") continue;  // built from its own list
    const std::string name = FourAnsiBytes(u.Name, "udta item name");
    TMemoryStream item;
    TStreamHelper ih(item);
    ih.WriteBE_UInt32(0);
    ih.WriteRawText(name);
    if (uint8_t(name[0]) == 0xA9) {
      if (u.Value.size() > 0xFFFF)
        throw EBuildRefused("udta item " + u.Name + " text too long for its 16-bit length");
      ih.WriteBE_UInt16(uint16_t(u.Value.size()));
      ih.WriteBE_UInt16(u.Language);
    } else if (u.Name == "meta") {
      ModelHost().MessageBox("Hey, it is the meta");
    }
    item.WriteBuffer(u.Value.data(), u.Value.size());
    Finish(item, "udta item");
    Append(udta, item.Bytes());
  }
  Finish(udta, "udta");
}

void BuildUdtaMetaBox(TBuildState& s, TMemoryStream& meta) {
  TStreamHelper h(meta);
  h.WriteBE_UInt32(0);
  h.WriteRawText("meta");
  h.WriteBE_UInt32(0);
  // hdlr: size 32, "hdlr", version/flags, pre-defined, "mdir", three zero words.
  h.WriteBE_UInt32(32);
  h.WriteRawText("hdlr");
  h.WriteBE_UInt32(0);
  h.WriteBE_UInt32(0);
  h.WriteRawText("mdir");
  for (int i = 0; i < 3; ++i) h.WriteBE_UInt32(0);
  TMemoryStream ilst;
  TStreamHelper lh(ilst);
  lh.WriteBE_UInt32(0);
  lh.WriteRawText("ilst");
  for (const TMetaWork& m : s.UdtaMeta) {
    const std::string key = FourAnsiBytes(m.Key, "udta/meta item key");
    const uint64_t l = m.Value.size();
    lh.WriteBE_UInt32(BoxSize32(24 + l, "udta/meta item"));
    lh.WriteRawText(key);
    lh.WriteBE_UInt32(uint32_t(16 + l));
    lh.WriteRawText("data");
    lh.WriteBE_UInt32(m.DataType);
    lh.WriteBE_UInt32(m.Locale);
    ilst.WriteBuffer(m.Value.data(), m.Value.size());
  }
  Finish(ilst, "ilst");
  Append(meta, ilst.Bytes());
  Finish(meta, "udta/meta");
}

void BuildXtraBox(TBuildState& s, TMemoryStream& xtra) {
  // Names ignoring ASCII case; equal names kept together by an exact tie-break.
  std::stable_sort(s.Xtra.begin(), s.Xtra.end(), [](const TXtraWork& a, const TXtraWork& b) {
    std::string la = LowerCase(a.Name), lb = LowerCase(b.Name);
    return la != lb ? la < lb : a.Name < b.Name;
  });
  TStreamHelper h(xtra);
  h.WriteBE_UInt32(0);
  h.WriteRawText("Xtra");
  for (size_t i = 0; i < s.Xtra.size();) {
    size_t j = i;
    while (j < s.Xtra.size() && s.Xtra[j].Name == s.Xtra[i].Name) ++j;
    TMemoryStream rec;
    TStreamHelper rh(rec);
    rh.WriteBE_UInt32(0);
    rh.WriteBE_UInt32(BoxSize32(s.Xtra[i].Name.size(), "Xtra name"));
    rh.WriteRawText(s.Xtra[i].Name);
    rh.WriteBE_UInt32(uint32_t(j - i));
    for (size_t k = i; k < j; ++k) {
      rh.WriteBE_UInt32(BoxSize32(6 + uint64_t(s.Xtra[k].Value.size()), "Xtra value"));
      rh.WriteBE_UInt16(s.Xtra[k].ValueType);
      rec.WriteBuffer(s.Xtra[k].Value.data(), s.Xtra[k].Value.size());
    }
    Finish(rec, "Xtra record");
    Append(xtra, rec.Bytes());
    i = j;
  }
  Finish(xtra, "Xtra");
}

void BuildUdta(TBuildState& s, TMemoryStream& moov) {
  if (Opt("optcbDontWriteUDTABox")) return;
  if (s.Udta.empty() && s.UdtaMeta.empty() && s.Xtra.empty()) return;
  TMemoryStream udta;
  WriteUdtaItems(s, udta);
  if (!Opt("optcbDontWriteMETA1BoxInsideUDTA") && !s.UdtaMeta.empty()) {
    TMemoryStream meta;
    BuildUdtaMetaBox(s, meta);
    Append(udta, meta.Bytes());
    Finish(udta, "udta");
  }
  if (!Opt("optcbDontWriteXtraBoxInsideUDTA") && !s.Xtra.empty()) {
    TMemoryStream xtra;
    BuildXtraBox(s, xtra);
    Append(udta, xtra.Bytes());
    Finish(udta, "udta");
  }
  Append(moov, udta.Bytes());
}

void BuildMetaBox(TBuildState& s, TMemoryStream& meta) {
  TStreamHelper h(meta);
  h.WriteBE_UInt32(0);
  h.WriteRawText("meta");
  // hdlr: size 34, "hdlr", 0, 0, "mdta", three zero words, two zero bytes.
  h.WriteBE_UInt32(34);
  h.WriteRawText("hdlr");
  h.WriteBE_UInt32(0);
  h.WriteBE_UInt32(0);
  h.WriteRawText("mdta");
  for (int i = 0; i < 3; ++i) h.WriteBE_UInt32(0);
  h.WriteBE_UInt16(0);

  uint64_t keysSize = 16;
  for (const TMetaWork& m : s.Meta) keysSize += 8 + m.Key.size();
  h.WriteBE_UInt32(BoxSize32(keysSize, "keys"));
  h.WriteRawText("keys");
  h.WriteBE_UInt32(0);
  h.WriteBE_UInt32(uint32_t(s.Meta.size()));
  for (const TMetaWork& m : s.Meta) {
    // A named item read from the ilst has no namespace; it is written as a
    // key of the common "mdta" namespace.
    const std::string ns = m.Namespace.empty() ? std::string("mdta") : m.Namespace;
    if (ns.size() != 4)
      throw EBuildRefused("meta key namespace \"" + SanitizeUtf8(ns) + "\" is not four bytes");
    h.WriteBE_UInt32(uint32_t(8 + m.Key.size()));
    h.WriteRawText(ns);
    h.WriteRawText(m.Key);
  }

  TMemoryStream ilst;
  TStreamHelper lh(ilst);
  lh.WriteBE_UInt32(0);
  lh.WriteRawText("ilst");
  uint32_t index = 1;
  for (const TMetaWork& m : s.Meta) {
    const uint64_t l = m.Value.size();
    lh.WriteBE_UInt32(BoxSize32(24 + l, "meta item"));
    lh.WriteBE_UInt32(index++);
    lh.WriteBE_UInt32(uint32_t(16 + l));
    lh.WriteRawText("data");
    lh.WriteBE_UInt32(m.DataType);
    lh.WriteBE_UInt32(m.Locale);
    ilst.WriteBuffer(m.Value.data(), m.Value.size());
  }
  Finish(ilst, "ilst");
  Append(meta, ilst.Bytes());
  Finish(meta, "meta");
}

void BuildMeta(TBuildState& s, TMemoryStream& moov) {
  if (Opt("optcbDontWriteMETABox")) return;
  TMemoryStream meta;
  BuildMetaBox(s, meta);
  Append(moov, meta.Bytes());
}

void AppendMoovChildren(TBuildState& s, TMemoryStream& moov) {
  for (int64_t c : s.Children) {
    const std::string& type = s.File.Atoms[size_t(c)].Type;
    if (type == "udta" || type == "meta" || type == "mvhd") continue;
    Append(moov, s.Current(c));
  }
  Finish(moov, "moov");
}

}  // namespace

int64_t LastRootMoovIndex(const TMP4File& file) {
  int64_t best = -1;
  for (size_t i = 0; i < file.Atoms.Count(); ++i) {
    const TAtom& a = file.Atoms[i];
    if (a.ParentIndex == -1 && a.Type == "moov" &&
        (best < 0 || a.Position >= file.Atoms[size_t(best)].Position))
      best = int64_t(i);
  }
  return best;
}

int64_t MarkedMvhdIndex(const TMP4File& file) {
  const int64_t moov = LastRootMoovIndex(file);
  int64_t found = -1;
  if (moov < 0) return -1;
  for (size_t i = 0; i < file.Atoms.Count(); ++i)
    if (file.Atoms[i].Type == "mvhd" && file.Atoms[i].ParentIndex == moov) found = int64_t(i);
  return found;
}

bool RootBlocksConsecutive(const TMP4File& file) {
  const TAtom* prev = nullptr;
  for (const auto& a : file.Atoms) {
    if (a->ParentIndex != -1) {
      prev = nullptr;
      continue;
    }
    if (prev) {
      const uint64_t end = uint64_t(prev->Position) + prev->BoxSize();
      if (a->Position < 0 || uint64_t(a->Position) != end) return false;
    }
    prev = a.get();
  }
  return true;
}

bool CheckBeforeWrite(const TMP4File& file, std::string* reason) {
  bool ok = true;
  std::string why;
  if (!RootBlocksConsecutive(file)) {
    ModelHost().DebugLog("Rootblocks not consecutive");
    ModelHost().MessageBox("Something wrong, rootblocks not consecutive");
    why = "root boxes not consecutive";
    ok = false;
  }
  // The destination must not be the source: by name (ignoring letter case),
  // by the file it names (symlinks, hard links, "..", case-insensitive
  // folders), and by the same name in the same folder.
  const bool same = DestinationIsSource(file.FileName, file.DestName);
  if (same) {
    ModelHost().DebugLog("Destination file is same as source already exists..");
    if (!why.empty()) why += ", ";
    why += "destination is the source file";
    ok = false;
  }
  if (reason) *reason = why;
  return ok;
}

void BuildNewMoov(const TMP4File& file, TMemoryStream& moov) {
  TBuildState s(file);
  s.Moov = LastRootMoovIndex(file);
  if (s.Moov < 0) throw EBuildRefused("no moov box");
  for (size_t i = 0; i < file.Atoms.Count(); ++i)
    if (file.Atoms[i].ParentIndex == s.Moov) s.Children.push_back(int64_t(i));
  s.Udta = CopyUdta(file.UdtaItemsEdited);
  s.UdtaMeta = CopyMeta(file.UdtaMetaItemsEdited);
  s.Meta = CopyMeta(file.MetaItemsEdited);
  s.Xtra = CopyXtra(file.XtraItemsEdited);

  UpdateUdtaLocation(s);
  UpdateMetaKeys(s);
  if (file.TimeChanged) WriteHeaderTimes(s);
  WriteMoovHeaderAndMvhd(s, moov);
  BuildUdta(s, moov);
  if (!s.Meta.empty()) BuildMeta(s, moov);
  AppendMoovChildren(s, moov);
  PatchBoxSize(moov);
}
