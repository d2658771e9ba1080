// The checks before a copy is written and the builder of the new `moov`.
#include <algorithm>
#include <limits>
#include <map>

#include "model/AtomDecoders.h"
#include "model/DecodeNikon.h"
#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/StreamHelper.h"
#include "model/VideoTime.h"
#include "platform/RuntimeText.h"

namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The builder works on copies of the order's item lists.
using TUdtaWork = TCopyUdtaItem;
using TMetaWork = TCopyMetaItem;
using TXtraWork = TCopyXtraItem;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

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

uint64_t ReadBE(std::span<const uint8_t> b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b[at + size_t(i)];
  return v;
}

// A box found in raw bytes: its start, header size (8, or 16 with a 64-bit
// size), whole size and type bytes.
struct TRawBox {
  size_t At = 0;
  size_t Header = 0;
  size_t Size = 0;
  std::string Type;
};

// The box starting at `at` when its header fits before `end` and it ends by
// `end` (a size 0 or a size past `end` is no box here).
bool RawBoxAt(std::span<const uint8_t> b, size_t at, size_t end, TRawBox& box) {
  if (end > b.size() || at > end || end - at < 8) return false;
  uint64_t size = ReadBE(b, at, 4);
  size_t header = 8;
  if (size == 1) {
    if (end - at < 16) return false;
    size = ReadBE(b, at + 8, 8);
    header = 16;
  }
  if (size < header || size > end - at) return false;
  box = {at, header, size_t(size), std::string(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 8))};
  return true;
}

// Writes creation and modification time of a full box (header times of
// mvhd, tkhd and mdhd) whose version byte follows its header; versions other
// than 0 and 1 and boxes too short for their fields are left alone.
void PatchHeaderTimes(std::vector<uint8_t>& bytes, const TRawBox& box, double time) {
  const size_t at = box.At + box.Header;
  if (box.Size < box.Header + 4) return;
  const uint8_t version = bytes[at];
  if (version > 1) return;
  const size_t fields = version == 0 ? 8 : 16;
  if (box.Size < box.Header + 4 + fields) return;
  TMemoryStream times;
  WriteMP4Time(times, time, version);
  WriteMP4Time(times, time, version);
  std::copy(times.Bytes().begin(), times.Bytes().end(), bytes.begin() + std::ptrdiff_t(at + 4));
}

// Calls visit for every child box inside the box.
template <class Visit>
void ForEachChild(std::span<const uint8_t> bytes, const TRawBox& parent, Visit visit) {
  const size_t end = parent.At + parent.Size;
  TRawBox child;
  for (size_t pos = parent.At + parent.Header; RawBoxAt(bytes, pos, end, child); pos += child.Size)
    visit(child);
}

// The header times of a trak: its tkhd and the mdhd of its mdia.
void PatchTrakTimes(std::vector<uint8_t>& bytes, const TRawBox& trak, double time) {
  ForEachChild(bytes, trak, [&](const TRawBox& c) {
    if (c.Type == "tkhd") PatchHeaderTimes(bytes, c, time);
    if (c.Type == "mdia")
      ForEachChild(bytes, c, [&](const TRawBox& m) {
        if (m.Type == "mdhd") PatchHeaderTimes(bytes, m, time);
      });
  });
}

// One piece of the source's moov after its header: a child box (Type set),
// or the bytes that follow where no box can be read (Type empty). Atom: the
// box-list entry of an accepted child; -1 otherwise.
struct TMoovPart {
  std::string Type;
  std::vector<uint8_t> Bytes;
  int64_t Atom = -1;
};

struct TBuildState {
  const TCopyOrder& Order;
  const TMP4File& File;                   // the box structure as loaded
  TMoovItemRules Rules;
  int64_t Moov = -1;                      // last root moov
  std::vector<TMoovPart> Parts;           // its content, in file order
  std::vector<uint8_t> UdtaTail;          // bytes of the udta after its readable children
  std::vector<uint8_t> UdtaMetaHdlr;      // the hdlr of the source's udta/meta, as read
  std::vector<uint8_t> MetaHdlr;          // the hdlr of the source's meta, as read
  // The other children of the source's meta boxes (an XML box, padding,
  // ...), which no item list holds: carried as read after the items. The
  // lead: the version word that follows the header of an ISO meta.
  std::vector<uint8_t> UdtaMetaKept, MetaKept;
  std::vector<uint8_t> UdtaMetaLead, MetaLead;
  std::vector<TUdtaWork> Udta;
  std::vector<TMetaWork> UdtaMeta;
  std::vector<TMetaWork> Meta;
  std::vector<TXtraWork> Xtra;
  TMoovItems Items;                       // what the built boxes state

  TBuildState(const TCopyOrder& order, const TMP4File& loaded, const TWriteOptions& options)
      : Order(order),
        File(loaded),
        Rules(MoovItemRules(order.TimeChanged, order.GeotagChanged, order.Geotag.Valid, options)) {}
};


// A closing zero word, the zero version word of a meta or the empty head of
// a keys box: nothing that is lost.
bool IsPadding(std::span<const uint8_t> bytes) {
  return bytes.size() <= 8 && std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

// The source's bytes of [from, to) inside the last root moov.
std::span<const uint8_t> MoovSpan(const TBuildState& s, int64_t from, int64_t to) {
  const TAtom& moov = s.File.Atoms[size_t(s.Moov)];
  return s.File.LastMoovBytes.Span().subspan(size_t(from - moov.Position), size_t(to - from));
}

// Metadata boxes rebuilt from the edited lists must have been read whole: a
// meta, keys or ilst box whose children do not fill it is refused, and the
// bytes of a udta after its last readable child are kept.
void CheckRebuiltBoxes(TBuildState& s) {
  const TMP4File& f = s.File;
  const std::vector<int64_t> childrenEnds = ChildrenEnds(f);
  for (size_t i = 0; i < f.Atoms.Count(); ++i) {
    const TAtom& a = f.Atoms[i];
    const bool under = a.FullPath.rfind("\\\\moov\\meta", 0) == 0 || a.FullPath.rfind("\\\\moov\\udta\\meta", 0) == 0;
    int64_t root = int64_t(i);
    while (root >= 0 && f.Atoms[size_t(root)].ParentIndex >= 0) root = f.Atoms[size_t(root)].ParentIndex;
    if (root != s.Moov) continue;
    // A moov meta's or a udta meta's children read whole: its handler is
    // kept for the rebuilt meta, and what no item list holds (not keys, not
    // ilst) is carried after its items.
    if (a.ParentType == "meta" && a.Type != "keys" && a.Type != "ilst" && a.OriginalBytes.size() == a.BoxSize()) {
      const TAtom& meta = f.Atoms[size_t(a.ParentIndex)];
      const TAtom& up = f.Atoms[size_t(meta.ParentIndex)];
      const bool moovMeta = meta.ParentIndex == s.Moov;
      const bool udtaMeta = up.Type == "udta" && up.ParentIndex == s.Moov;
      if (moovMeta || udtaMeta) {
        if (a.Type == "hdlr") {
          auto& keep = moovMeta ? s.MetaHdlr : s.UdtaMetaHdlr;
          if (keep.empty()) keep = a.OriginalBytes.ToVector();
        } else {
          auto& kept = moovMeta ? s.MetaKept : s.UdtaMetaKept;
          auto& lead = moovMeta ? s.MetaLead : s.UdtaMetaLead;
          if (kept.empty()) {
            int64_t first = meta.DataEnd;
            for (const auto& c : f.Atoms)
              if (c->ParentIndex == a.ParentIndex) first = std::min(first, c->Position);
            const auto before = MoovSpan(s, meta.DataStart, first);
            if (before.size() == 4 && IsPadding(before)) lead.assign(before.begin(), before.end());
          }
          const auto bytes = a.OriginalBytes.Span();
          kept.insert(kept.end(), bytes.begin(), bytes.end());
        }
      }
    }
    // An item that could not be read is in no list: the box rebuilt from
    // the lists would lose it.
    const bool xtra = a.Type == "Xtra" && a.ParentType == "udta" && f.Atoms[size_t(a.ParentIndex)].ParentIndex == s.Moov;
    const bool fromLists = (under && (s.Rules.WriteMeta || s.Rules.WriteUdta)) ||
                           (xtra && s.Rules.WriteUdta && s.Rules.WriteXtra);
    if (a.ItemsUnread && fromLists)
      throw EBuildRefused("box " + SanitizeUtf8(AnsiToUtf8(a.Type)) + " at " + IntToStr(a.Position) +
                          " holds items that cannot be read; it cannot be rebuilt");
    const bool rebuilt = (a.Type == "meta" || a.Type == "keys" || a.Type == "ilst") && under;
    const bool udta = a.Type == "udta" && a.ParentIndex == s.Moov;
    if (!rebuilt && !udta) continue;
    const int64_t covered = childrenEnds[i];
    if (covered >= a.DataEnd) continue;
    auto tail = MoovSpan(s, covered, a.DataEnd);
    if (IsPadding(tail)) continue;
    if (rebuilt)
      throw EBuildRefused("box " + SanitizeUtf8(AnsiToUtf8(a.Type)) + " at " + IntToStr(a.Position) +
                          " holds bytes that cannot be read as boxes; it cannot be rebuilt");
    if (s.UdtaTail.empty()) s.UdtaTail.assign(tail.begin(), tail.end());
  }
}

// Splits the source's last root moov into its child boxes (and a rest that
// is no box), keeping every byte, in file order.
void SplitMoov(TBuildState& s) {
  const TMP4File& f = s.File;
  const TAtom& moov = f.Atoms[size_t(s.Moov)];
  const auto bytes = f.LastMoovBytes.Span();
  if (bytes.size() != moov.BoxSize()) throw EBuildRefused("the moov box was not read whole");
  std::map<int64_t, int64_t> accepted;  // position -> box index
  for (size_t i = 0; i < f.Atoms.Count(); ++i)
    if (f.Atoms[i].ParentIndex == s.Moov) accepted.emplace(f.Atoms[i].Position, int64_t(i));
  size_t pos = size_t(moov.HeaderSize());
  while (pos < bytes.size()) {
    TMoovPart part;
    TRawBox box;
    size_t size = bytes.size() - pos;
    if (RawBoxAt(bytes, pos, bytes.size(), box)) {
      size = box.Size;
      part.Type = box.Type;
      auto it = accepted.find(moov.Position + int64_t(pos));
      if (it != accepted.end() && f.Atoms[size_t(it->second)].BoxSize() == size) part.Atom = it->second;
    }
    part.Bytes.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + size));
    if (part.Type == "mvex")
      throw EBuildRefused("a fragmented file (mvex box in moov) cannot be copied this way");
    s.Parts.push_back(std::move(part));
    pos += size;
  }
}

// The place items (©xyz of the udta and of the meta boxes, the 3GPP loci
// box, Nikon's position tags, the meta keys that hold "location") are
// rewritten or removed only when the location was set or cleared; otherwise
// they travel as the source has them, whichever place the file shows.
void UpdateUdtaLocation(TBuildState& s) {
  const TMoovItemRules& r = s.Rules;
  if (r.DropAnyXyz) RemoveIf(s.Udta, [](const TUdtaWork& u) { return Contains(u.Name, "xyz"); });
  // The 3GPP location box goes with the other place items, so a copy never
  // states two positions.
  if (r.DropLoci) {
    RemoveIf(s.Udta, [](const TUdtaWork& u) { return u.Name == "loci"; });
    // Nikon's position tags go the same way; the rest of its tags stays.
    for (TUdtaWork& u : s.Udta)
      if (u.Name == "NCTG") u.Value = NCTGWithoutPosition(u.Value);
  }
  if (r.DropUdtaLocation) {
    RemoveIf(s.Udta, [](const TUdtaWork& u) { return Contains(u.Name, "\u00A9xyz"); });
    // The same item among the iTunes-style items of the udta's meta and of
    // the moov's meta.
    RemoveIf(s.UdtaMeta, [](const TMetaWork& m) { return Contains(m.Key, "\u00A9xyz"); });
    RemoveIf(s.Meta, [](const TMetaWork& m) { return Contains(m.Key, "\u00A9xyz"); });
  }
  if (r.UdtaLocation)
    s.Udta.push_back({"\u00A9xyz", 1, 0, Bytes(GeotagToISO6709(s.Order.Geotag, false)), {}, {}});
}

// A changed time also rewrites a udta creation date (©day, a udta item or
// an iTunes-style item of the udta's meta), in the form of the
// creation-date key; without any time written it is dropped.
void UpdateUdtaTime(TBuildState& s) {
  if (s.Rules.UdtaDayDropped) {
    RemoveIf(s.Udta, [](const TUdtaWork& u) { return u.Name == "\u00A9day"; });
    RemoveIf(s.UdtaMeta, [](const TMetaWork& m) { return m.Key == "\u00A9day"; });
  }
  if (!s.Rules.UdtaDayRewritten) return;
  const std::vector<uint8_t> day = Bytes(VideoTimeToISO8601(s.Order.NewTime));
  for (TUdtaWork& u : s.Udta)
    if (u.Name == "\u00A9day") {
      u.Value = day;
      u.MoreRecords.clear();  // the old date in other languages
    }
  for (TMetaWork& m : s.UdtaMeta)
    if (m.Key == "\u00A9day") m.Value = day;
}

void UpdateMetaKeys(TBuildState& s) {
  const TMoovItemRules& r = s.Rules;
  const TCopyOrder& o = s.Order;
  // ffmpeg's key of its creation time goes with them: ffmpeg takes it for
  // the file's over the movie header's.
  if (r.DropCreationDateKeys)
    RemoveIf(s.Meta, [](const TMetaWork& m) { return Contains(m.Key, "creationdate") || m.Key == "creation_time"; });
  if (r.CreationDateKey)
    s.Meta.push_back({"com.apple.quicktime.creationdate", "mdta", 1, 0, Bytes(VideoTimeToISO8601(o.NewTime)), {}, {}});
  if (r.DropLocationKeys) RemoveIf(s.Meta, [](const TMetaWork& m) { return Contains(m.Key, "location"); });
  if (r.LocationKey)
    s.Meta.push_back({"com.apple.quicktime.location.ISO6709", "mdta", 1, 0,
                      Bytes(GeotagToISO6709(o.Geotag, false)), {}, {}});
}

// Header times of the mvhd and of every trak's tkhd and mdhd of the last
// root moov, found in the boxes' bytes (after a 16-byte header where a box
// has a 64-bit size).
void WriteHeaderTimes(TBuildState& s) {
  if (!s.Rules.HeaderTimes) return;
  double time = s.Order.NewTime.Value;
  if (s.Rules.ZeroHeaderTimes) time = -1.0;
  for (TMoovPart& part : s.Parts) {
    TRawBox box;
    if (part.Type.empty() || !RawBoxAt(part.Bytes, 0, part.Bytes.size(), box)) continue;
    if (part.Type == "mvhd") PatchHeaderTimes(part.Bytes, box, time);
    if (part.Type == "trak") PatchTrakTimes(part.Bytes, box, time);
  }
}

// An item that was not edited: its fields still decode from the box as
// read, which is then written as it stands (every record, every byte).
bool CarriedAsRead(const TUdtaWork& u) {
  if (u.SourceBytes.empty()) return false;
  TUdtaData read;
  DecodeUdtaBytes(u.SourceBytes, read);
  return read.Name == u.Name && read.Language == u.Language && read.Value.Vector() == u.Value &&
         read.MoreRecords == u.MoreRecords;
}

// The language written for the first record of a rebuilt \u00A9-item. Its
// text was typed or made here and is UTF-8, but readers (ffmpeg, this
// program) take the text of a record with a Macintosh language code (below
// 0x400) for Mac OS Roman. Such a text that is not plain ASCII is written
// with the ISO 639-2 code "und" (undetermined), which says UTF-8; plain
// ASCII reads the same either way and keeps its language.
uint16_t FirstRecordLanguage(const TUdtaWork& u) {
  constexpr uint16_t kUndetermined = 0x55C4;  // "und", packed
  const bool ascii = std::all_of(u.Value.begin(), u.Value.end(), [](uint8_t b) { return b < 0x80; });
  if (u.Language >= 0x400 || ascii) return u.Language;
  return IsValidUtf8(std::string_view(reinterpret_cast<const char*>(u.Value.data()), u.Value.size()))
             ? kUndetermined
             : u.Language;
}

void WriteUdtaItems(TBuildState& s, TMemoryStream& udta) {
  TStreamHelper h(udta);
  h.WriteBE_UInt32(0);
  h.WriteRawText("udta");
  for (const TUdtaWork& u : s.Udta) {
    if (u.Name == "Xtra") continue;  // built from its own list
    if (CarriedAsRead(u)) {
      Append(udta, u.SourceBytes);
      s.Items.UdtaBoxes.push_back(u.SourceBytes);
      continue;
    }
    const std::string name = FourAnsiBytes(u.Name, "udta item name");
    TMemoryStream item;
    TStreamHelper ih(item);
    ih.WriteBE_UInt32(0);
    ih.WriteRawText(name);
    if (uint8_t(name[0]) == 0xA9) {
      if (u.Value.size() > 0xFFFF)
        throw EBuildRefused("udta item " + u.Name + " text too long for its 16-bit length");
      ih.WriteBE_UInt16(uint16_t(u.Value.size()));
      ih.WriteBE_UInt16(FirstRecordLanguage(u));
    } else if (u.Name == "meta") {
      ModelHost().MessageBox("Hey, it is the meta");
    }
    item.WriteBuffer(u.Value.data(), u.Value.size());
    // Further text records of a ©-item, each with its own length and language.
    for (const TUdtaTextRecord& r : u.MoreRecords) {
      if (uint8_t(name[0]) != 0xA9) break;
      if (r.Text.size() > 0xFFFF)
        throw EBuildRefused("udta item " + u.Name + " text too long for its 16-bit length");
      ih.WriteBE_UInt16(uint16_t(r.Text.size()));
      ih.WriteBE_UInt16(r.Language);
      item.WriteBuffer(r.Text.data(), r.Text.size());
    }
    Finish(item, "udta item");
    Append(udta, item.Bytes());
    s.Items.UdtaBoxes.push_back(item.Vector());
  }
  Finish(udta, "udta");
}

// One ilst item: its size, the name or key index written by writeName, the
// kept children before the data box, the data box with the value, and the
// kept children after it.
template <class WriteName>
void WriteIlstItem(TMemoryStream& ilst, const TMetaWork& m, WriteName writeName) {
  TStreamHelper h(ilst);
  const uint64_t l = m.Value.size();
  h.WriteBE_UInt32(BoxSize32(24 + l + m.Prefix.size() + m.Suffix.size(), "meta item"));
  writeName();
  Append(ilst, m.Prefix);
  h.WriteBE_UInt32(BoxSize32(16 + l, "meta item data"));
  h.WriteRawText("data");
  h.WriteBE_UInt32(m.DataType);
  h.WriteBE_UInt32(m.Locale);
  Append(ilst, m.Value);
  Append(ilst, m.Suffix);
}

// A meta of named items (an iTunes-style item list): the handler as read
// (an "mdir" one when there is none), the ilst, then the source's other
// children as read.
void BuildNamedMeta(const std::vector<uint8_t>& hdlr, const std::vector<TMetaWork>& items,
                    const std::vector<uint8_t>& kept, TMemoryStream& meta, const char* what) {
  TStreamHelper h(meta);
  h.WriteBE_UInt32(0);
  h.WriteRawText("meta");
  h.WriteBE_UInt32(0);
  if (!hdlr.empty()) {
    Append(meta, hdlr);  // the source's handler (its vendor and name) as read
  } else {
    // hdlr: size 32, "hdlr", version/flags, pre-defined, "mdir", three zero words.
    h.WriteBE_UInt32(32);
    h.WriteRawText("hdlr");
    h.WriteBE_UInt32(0);
    h.WriteBE_UInt32(0);
    h.WriteRawText("mdir");
    for (int i = 0; i < 3; ++i) h.WriteBE_UInt32(0);
  }
  TMemoryStream ilst;
  TStreamHelper lh(ilst);
  lh.WriteBE_UInt32(0);
  lh.WriteRawText("ilst");
  for (const TMetaWork& m : items) {
    const std::string key = FourAnsiBytes(m.Key, "meta item name");
    WriteIlstItem(ilst, m, [&] { lh.WriteRawText(key); });
  }
  Finish(ilst, "ilst");
  Append(meta, ilst.Bytes());
  Append(meta, kept);
  Finish(meta, what);
}

// A meta that holds no items but had other children in the source: its
// header as read (with the version word of an ISO meta), its handler and
// those children, as read.
void BuildKeptMeta(const std::vector<uint8_t>& lead, const std::vector<uint8_t>& hdlr,
                   const std::vector<uint8_t>& kept, TMemoryStream& meta, const char* what) {
  TStreamHelper h(meta);
  h.WriteBE_UInt32(0);
  h.WriteRawText("meta");
  Append(meta, lead);
  Append(meta, hdlr);
  Append(meta, kept);
  Finish(meta, what);
}

void BuildUdtaMetaBox(TBuildState& s, TMemoryStream& meta) {
  if (s.UdtaMeta.empty())
    BuildKeptMeta(s.UdtaMetaLead, s.UdtaMetaHdlr, s.UdtaMetaKept, meta, "udta/meta");
  else
    BuildNamedMeta(s.UdtaMetaHdlr, s.UdtaMeta, s.UdtaMetaKept, meta, "udta/meta");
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

void StateItems(const std::vector<TMetaWork>& from, std::vector<TMoovItems::TItem>& to) {
  for (const TMetaWork& m : from) to.push_back({m.Key, m.DataType, m.Value});
}

// The new udta into `udta` (left empty when none is built).
void BuildUdta(TBuildState& s, TMemoryStream& udta) {
  if (!s.Rules.WriteUdta) return;
  const bool keptMeta = s.Rules.WriteUdtaMeta && !s.UdtaMetaKept.empty();
  if (s.Udta.empty() && s.UdtaMeta.empty() && s.Xtra.empty() && s.UdtaTail.empty() && !keptMeta) return;
  WriteUdtaItems(s, udta);
  if (s.Rules.WriteUdtaMeta && (!s.UdtaMeta.empty() || keptMeta)) {
    TMemoryStream meta;
    BuildUdtaMetaBox(s, meta);
    Append(udta, meta.Bytes());
    StateItems(s.UdtaMeta, s.Items.UdtaMeta);
    Finish(udta, "udta");
  }
  if (s.Rules.WriteXtra && !s.Xtra.empty()) {
    TMemoryStream xtra;
    BuildXtraBox(s, xtra);
    Append(udta, xtra.Bytes());
    for (const TXtraWork& x : s.Xtra) s.Items.Xtra.push_back({x.Name, x.ValueType, x.Value});
    Finish(udta, "udta");
  }
  if (!s.UdtaTail.empty()) {
    // Bytes of the source's udta after its readable children, kept as read
    // after every rebuilt child: a reader that takes them for a box (a size
    // 0 runs to the end) swallows nothing.
    Append(udta, s.UdtaTail);
    Finish(udta, "udta");
  }
}

// A meta of keyed items: the handler as read (an "mdta" one when there is
// none), the keys and the ilst of items named by key index, then the
// source's other children as read.
void BuildKeyedMeta(const std::vector<uint8_t>& hdlr, const std::vector<TMetaWork>& items,
                    const std::vector<uint8_t>& kept, TMemoryStream& meta) {
  TStreamHelper h(meta);
  h.WriteBE_UInt32(0);
  h.WriteRawText("meta");
  if (!hdlr.empty()) {
    Append(meta, hdlr);  // the source's handler as read
  } else {
    // hdlr: size 34, "hdlr", 0, 0, "mdta", three zero words, two zero bytes.
    h.WriteBE_UInt32(34);
    h.WriteRawText("hdlr");
    h.WriteBE_UInt32(0);
    h.WriteBE_UInt32(0);
    h.WriteRawText("mdta");
    for (int i = 0; i < 3; ++i) h.WriteBE_UInt32(0);
    h.WriteBE_UInt16(0);
  }

  uint64_t keysSize = 16;
  for (const TMetaWork& m : items) keysSize += 8 + m.Key.size();
  h.WriteBE_UInt32(BoxSize32(keysSize, "keys"));
  h.WriteRawText("keys");
  h.WriteBE_UInt32(0);
  h.WriteBE_UInt32(uint32_t(items.size()));
  for (const TMetaWork& m : items) {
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
  for (const TMetaWork& m : items) {
    WriteIlstItem(ilst, m, [&] { lh.WriteBE_UInt32(index); });
    ++index;
  }
  Finish(ilst, "ilst");
  Append(meta, ilst.Bytes());
  Append(meta, kept);
  Finish(meta, "meta");
}

// The new meta into `meta` (left empty when none is built).
// A moov meta of handler "mdir" keeps its named items as named items in a
// meta of that handler; keyed items (new keys too) go into an "mdta" meta of
// their own after it. A meta of another handler (a camera's XML, "nrtm")
// stays as read, and the items go into an "mdta" meta of their own after
// it: readers take keys only from a meta of that handler.
void BuildMeta(TBuildState& s, TMemoryStream& meta) {
  if (!s.Rules.WriteMeta || (s.Meta.empty() && s.MetaKept.empty())) return;
  const auto& hdlr = s.MetaHdlr;
  if (s.Meta.empty()) {
    BuildKeptMeta(s.MetaLead, hdlr, s.MetaKept, meta, "meta");
    return;
  }
  const std::string handler = hdlr.size() < 20 ? std::string() : std::string(hdlr.begin() + 16, hdlr.begin() + 20);
  if (!handler.empty() && handler != "mdir" && handler != "mdta") {
    BuildKeptMeta(s.MetaLead, hdlr, s.MetaKept, meta, "meta");
    TMemoryStream more;
    BuildKeyedMeta({}, s.Meta, {}, more);
    Append(meta, more.Bytes());
    StateItems(s.Meta, s.Items.Meta);
    meta.Seek(0);
    return;
  }
  if (handler != "mdir") {
    BuildKeyedMeta(hdlr, s.Meta, s.MetaKept, meta);
    StateItems(s.Meta, s.Items.Meta);
    return;
  }
  std::vector<TMetaWork> named, keyed;
  for (const TMetaWork& m : s.Meta) (m.Namespace.empty() ? named : keyed).push_back(m);
  StateItems(named, s.Items.Meta);
  StateItems(keyed, s.Items.Meta);
  if (!named.empty() || !s.MetaKept.empty()) BuildNamedMeta(hdlr, named, s.MetaKept, meta, "meta");
  if (!keyed.empty()) {
    TMemoryStream more;
    BuildKeyedMeta({}, keyed, {}, more);
    Append(meta, more.Bytes());
  }
  meta.Seek(0);
}

// The new moov: the source's children in their order, the udta and meta
// rebuilt where the first of each stood (after the last trak when the
// source had none), every other piece as read (header times patched).
void AssembleMoov(TBuildState& s, TMemoryStream& moov) {
  TMemoryStream udta, meta;
  BuildUdta(s, udta);
  BuildMeta(s, meta);
  bool udtaPlaced = false, metaPlaced = false;
  // After the last readable trak, else after the mvhd, else first; never
  // behind a piece that readers cannot walk past.
  size_t insertAt = 0;
  for (size_t i = 0; i < s.Parts.size() && s.Parts[i].Atom >= 0; ++i)
    if (s.Parts[i].Type == "trak" || (s.Parts[i].Type == "mvhd" && insertAt == 0)) insertAt = i + 1;
  moov.Clear();
  TStreamHelper h(moov);
  h.WriteBE_UInt32(0);
  h.WriteRawText("moov");
  auto placeNew = [&] {
    if (!udtaPlaced) Append(moov, udta.Bytes());
    if (!metaPlaced) Append(moov, meta.Bytes());
    udtaPlaced = metaPlaced = true;
  };
  for (size_t i = 0; i < s.Parts.size(); ++i) {
    if (i == insertAt) placeNew();
    const TMoovPart& part = s.Parts[i];
    if (part.Atom >= 0 && part.Type == "udta") {
      if (!udtaPlaced) Append(moov, udta.Bytes());  // the items of every udta are in the list
      udtaPlaced = true;
    } else if (part.Atom >= 0 && part.Type == "meta") {
      if (!metaPlaced) Append(moov, meta.Bytes());
      metaPlaced = true;
    } else {
      Append(moov, part.Bytes);
    }
  }
  placeNew();
  Finish(moov, "moov");
}

}  // namespace

std::vector<int64_t> ChildrenEnds(const TMP4File& f) {
  std::vector<int64_t> ends(f.Atoms.Count());
  for (size_t i = 0; i < f.Atoms.Count(); ++i) ends[i] = f.Atoms[i].DataStart;
  for (const auto& a : f.Atoms)
    if (a->ParentIndex >= 0) ends[size_t(a->ParentIndex)] = std::max(ends[size_t(a->ParentIndex)], a->DataEnd);
  return ends;
}

std::vector<uint8_t> HeaderTimesCleared(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  TRawBox box;
  if (!RawBoxAt(out, 0, out.size(), box)) return out;
  if (box.Type == "mvhd") PatchHeaderTimes(out, box, -1.0);
  if (box.Type == "trak") PatchTrakTimes(out, box, -1.0);
  return out;
}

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

size_t RootMoovCount(const TMP4File& file) {
  return size_t(std::count_if(file.Atoms.begin(), file.Atoms.end(),
                              [](const auto& a) { return a->ParentIndex == -1 && a->Type == "moov"; }));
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

namespace {

bool CheckBeforeWrite(bool consecutive, const std::string& source, const std::string& dest, std::string* reason) {
  bool ok = true;
  std::string why;
  if (!consecutive) {
    ModelHost().DebugLog("Rootblocks not consecutive");
    ModelHost().MessageBox("Something wrong, rootblocks not consecutive");
    why = "root boxes not consecutive";
    ok = false;
  }
  // The destination must not be the source: by the exact path, or by the
  // file it names (device and inode: symlinks, hard links, "..").
  const bool same = DestinationIsSource(source, dest);
  if (same) {
    ModelHost().DebugLog("Destination file is same as source already exists..");
    if (!why.empty()) why += ", ";
    why += "destination is the source file";
    ok = false;
  }
  if (reason) *reason = why;
  return ok;
}

}  // namespace

bool CheckBeforeWrite(const TMP4File& file, std::string* reason) {
  return CheckBeforeWrite(RootBlocksConsecutive(file), file.FileName, file.DestName, reason);
}

bool CheckBeforeWrite(const TCopyOrder& order, std::string* reason) {
  return CheckBeforeWrite(!order.Loaded || RootBlocksConsecutive(*order.Loaded), order.FileName, order.DestName,
                          reason);
}

void BuildNewMoov(const TCopyOrder& order, const TWriteOptions& options, TMemoryStream& moov, TMoovItems* items) {
  if (!order.Loaded) throw EBuildRefused("no box list");
  const TMP4File& file = *order.Loaded;
  TBuildState s(order, file, options);
  s.Moov = LastRootMoovIndex(file);
  if (s.Moov < 0) throw EBuildRefused("no moov box");
  if (RootMoovCount(file) > 1)
    throw EBuildRefused("the file holds more than one moov box; players may read either, so it is not copied");
  for (const auto& a : file.Atoms)
    if (a->ParentIndex == -1 && a->Type == "moof")
      throw EBuildRefused("a fragmented file (moof boxes) cannot be copied this way");
  SplitMoov(s);
  CheckRebuiltBoxes(s);
  s.Udta = order.UdtaItems;
  s.UdtaMeta = order.UdtaMetaItems;
  s.Meta = order.MetaItems;
  s.Xtra = order.XtraItems;

  UpdateUdtaLocation(s);
  UpdateUdtaTime(s);
  UpdateMetaKeys(s);
  WriteHeaderTimes(s);
  AssembleMoov(s, moov);
  moov.Seek(0);
  if (items) *items = std::move(s.Items);
}
