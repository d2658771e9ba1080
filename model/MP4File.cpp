// TMP4File: construction, the load driver and the box-list queries;
// TMP4List; the time and location collections.

#include <algorithm>
#include <charconv>
#include <numeric>

#include "model/AtomDecoders.h"
#include "model/ModelHost.h"
#include "model/MediaFile.h"
#include "platform/FileTimes.h"
#include "platform/RuntimeText.h"

namespace {

template <class T>
std::string Decimal(T value) {
  // 24 characters are enough for a 64-bit number with its sign, which needs 20 at most, so the
  // conversion cannot run out of room.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// Bytes outside A to Z pass unchanged, so the bytes of multi-byte UTF-8 characters are not
// altered.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The extension of a path: from its last "." after the last "/", ASCII
// letters lower-cased; empty when there is none.
std::string LowerExtension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.b/clip" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), AsciiLower);
  return ext;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  if (tail.size() > text.size()) return false;
  text.remove_prefix(text.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i)
    if (AsciiLower(text[i]) != AsciiLower(tail[i])) return false;
  return true;
}

// Trims blanks and control characters at both ends.
std::string TrimControls(std::string s) {
  // The unsigned cast keeps bytes from 0x80 up; as negative signed values they would count as
  // control characters and be trimmed.
  auto keep = [](char c) { return static_cast<unsigned char>(c) > ' '; };
  const auto first = std::find_if(s.begin(), s.end(), keep);
  const auto last = std::find_if(s.rbegin(), s.rend(), keep).base();
  // For text of blanks alone the two searches cross, first at the end and last at the start, and
  // the result is empty.
  return first < last ? std::string(first, last) : std::string();
}

// Appends a copy of each item, made by the item's own copy constructor, so the target must be
// cleared beforehand if it is to mirror the source. Each copy gets its place in the target as
// Index, and its Value is rewound so that the next reader starts at the first byte.
template <class List>
void CloneInto(const List& from, List& to) {
  for (const auto& item : from) {
    auto& copy = to.Add(std::make_unique<typename std::remove_reference_t<decltype(*item)>>(*item));
    copy.Index = static_cast<uint32_t>(to.Count() - 1);
    copy.Value.Seek(0);
  }
}

}  // namespace

// --- lists ---------------------------------------------------------------

int64_t TAtomlist::IndexOfPath(std::string_view path) const {
  // A linear search in list order; for boxes sharing a path the first one is found, and -1 means
  // none.
  for (size_t i = 0; i < Count(); ++i)
    if (Items[i]->FullPath == path) return static_cast<int64_t>(i);
  return -1;
}

int CompareAtomsByPosition(const TAtom& a, const TAtom& b) {
  return a.Position < b.Position ? -1 : (a.Position > b.Position ? 1 : 0);
}

int64_t CompareAtomsByOriginalIndex(const TAtom& a, const TAtom& b) { return a.OriginalIndex - b.OriginalIndex; }

// The record stays owned by the list, so the pointer is good only while the list keeps it. Of
// several tracks with one ID the first is returned.
TTrakInfo* TTrakInfoList::FindByTrackID(uint32_t id) const {
  for (const auto& t : Items)
    if (t->TrackID == id) return t.get();
  return nullptr;
}

// --- collections ---------------------------------------------------------

namespace {
// The header time in the first slot, the sources from kTimeQtCreation on
// in the slots after it.
int TimeSlot(int n) {
  if (n == kTimeHeader) return 0;
  // This counts on the source constants being consecutive: kTimeQtCreation takes slot 1, the next
  // one slot 2. Other numbers give -1, which Source turns into null.
  if (n >= kTimeQtCreation && n <= kTimeExifGps) return n - kTimeQtCreation + 1;
  return -1;
}
}  // namespace

TVideoTime* TTimeTub::Source(int n) {
  const int s = TimeSlot(n);
  return s < 0 ? nullptr : &sources_[static_cast<size_t>(s)];
}
const TVideoTime* TTimeTub::Source(int n) const {
  const int s = TimeSlot(n);
  return s < 0 ? nullptr : &sources_[static_cast<size_t>(s)];
}
// An unknown n leaves the caller's value as it was, while the form returning a value then gives a
// default TVideoTime.
void TTimeTub::GetTime(int n, TVideoTime& time) const {
  if (const TVideoTime* t = Source(n)) time = *t;
}
TVideoTime TTimeTub::GetTime(int n) const {
  TVideoTime t;
  GetTime(n, t);
  return t;
}

TGeotag* TGeotagTub::Source(int n) {
  // Slots are counted from kFirstSource, and the range test comes before the subtraction is used
  // as an index.
  return (n >= kFirstSource && n <= kLastSource) ? &sources_[static_cast<size_t>(n - kFirstSource)] : nullptr;
}
const TGeotag* TGeotagTub::Source(int n) const {
  return (n >= kFirstSource && n <= kLastSource) ? &sources_[static_cast<size_t>(n - kFirstSource)] : nullptr;
}
// Like GetTime, this leaves the caller's geotag alone for a number outside the range.
void TGeotagTub::GetGeotag(int n, TGeotag& geotag) const {
  if (const TGeotag* g = Source(n)) geotag = *g;
}
TGeotag TGeotagTub::GetGeotag(int n) const {
  TGeotag g;
  GetGeotag(n, g);
  return g;
}

// --- TMP4File ------------------------------------------------------------

TMP4File::TMP4File() = default;

TMP4File::~TMP4File() {
  Atoms.Clear();
  Source.reset();
}

// Opens the file, picks the parser by extension and closes the file again. A file whose extension
// selects no parser still gives true, with nothing parsed. On failure the reason goes to the log
// and, if wanted, to the caller.
bool TMP4File::LoadFile(const std::string& fileName, std::string* failure) {
  auto fail = [&](const std::string& why) {
    Source.reset();
    ModelHost().DebugLog("Not loaded: " + why);
    if (failure) *failure = why;
    return false;
  };
  try {
    Source = std::make_unique<TFileReadStream>(fileName);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  // Closes the source on each way out, exceptions included. After LoadFile returns, Source is
  // therefore null, and later byte reads need it to be opened again.
  struct TCloseSource {
    std::unique_ptr<TStream>& s;
    ~TCloseSource() { s.reset(); }
  } closeSource{Source};

  // A read error past the readers' own guards (a card pulled out, a bad
  // sector) leaves the file out; the object is not to be used then.
  try {
    const std::string ext = LowerExtension(fileName);
    if (ext == ".mp4" || ext == ".mv4" || ext == ".mov" || ext == ".3gp") ParseMP4();
    if (ext == ".jpg" || ext == ".jpeg") ReadJPG(fileName);
  } catch (const std::exception& e) {
    // The file name is put in front only when the message does not already hold it, so it is not
    // shown twice.
    return fail(std::string(e.what()).find(fileName) == std::string::npos ? fileName + ": " + e.what()
                                                                           : std::string(e.what()));
  } catch (...) {
    return fail(fileName + ": unknown failure");
  }
  return true;
}

// The steps build on each other: name and size are set first because the later checks use them,
// the tree is read before distances and decoding, and the editable copies are made last, from the
// finished items.
void TMP4File::ParseMP4() {
  if (!Source) return;
  FileName = Source->FileName();
  IsMP4 = true;
  FileSize = Source->Size();

  DetectMajorBrand();
  ReadAtomTree();

  // NextDistance in file order; the list itself keeps its order.
  std::vector<size_t> order(Atoms.Count());
  // Sorts indices instead of boxes, since ParentIndex and other stored indices refer to places in
  // the list. Boxes at positions 500, 0 and 100 give the order 1, 2, 0 and the distances 100 for
  // the second box, 400 for the third and 0 for the first.
  std::iota(order.begin(), order.end(), size_t{0});
  size_t compared = 0;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // Messages are handled in the middle of the sort, so nothing run from them may add, remove or
    // move boxes of this list.
    if (++compared % (16 * kBoxesPerBreath) == 0) ModelHost().ProcessMessages();  // a long sort of many boxes
    return CompareAtomsByPosition(Atoms[a], Atoms[b]) < 0;
  });
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    ProcessMessagesEvery(i);
    // Boxes of all levels are sorted together, so a box with children gets the distance to its
    // first child, not to its next sibling.
    Atoms[order[i]].NextDistance = Atoms[order[i + 1]].Position - Atoms[order[i]].Position;
  }
  if (!order.empty()) Atoms[order.back()].NextDistance = 0;

  DecodeAtoms(*this);

  // Each of these walks every box: a file of many boxes lets the window
  // answer between them.
  ModelHost().ProcessMessages();
  MoovIsLast = IsMoovLast();
  ModelHost().ProcessMessages();
  SizeMatches = CheckFileSizeMatch();
  ModelHost().ProcessMessages();
  // Index 0 is a valid hit, hence the comparison with -1.
  HasMoovAndMdat = FindAtomByName("moov") > -1 && FindAtomByName("mdat") > -1;
  ModelHost().ProcessMessages();

  ReadFileSystemTimes();
  CollectAppleKeys(*this);

  // The clone calls only append; without these clears a second parse of the same object would list
  // the old items next to the new ones.
  MetaItemsEdited.Clear();
  UdtaMetaItemsEdited.Clear();
  UdtaItemsEdited.Clear();
  XtraItemsEdited.Clear();
  CloneUdtaItems();
  CloneMetaItems();
  CloneUdtaMetaItems();
  CloneXtraItems();
}

// Reads the first 16 bytes: size, type, brand and minor version. MajorBrand is set whatever the
// type was, so HasFtyp must be consulted before it is taken as a brand. If a read throws,
// MajorBrand keeps its earlier value and HasFtyp stays false.
void TMP4File::DetectMajorBrand() {
  HasFtyp = false;
  if (!Source) return;
  try {
    TStream& s = *Source;
    s.Seek(0);
    TBoundedReader r(s);
    r.U32();                                  // size
    const std::string type = r.Bytes(4);
    const std::string brand = r.Bytes(4);
    r.U32();                                  // minor version
    if (type == "ftyp") HasFtyp = true;
    // Short brands are padded to four bytes, so "qt" followed by two blanks becomes "qt".
    MajorBrand = TrimControls(brand);
  } catch (const std::exception&) {
    ModelHost().MessageBox("error in detectmajorbrand" + FileName);
  }
}

void TMP4File::ReadFileSystemTimes() {
  LoadedModificationNs = platform::FileStampOf(FileName).ModificationNs;
  // Only the values change; labels, offsets and valid flags stay.
  const double modified = platform::GetFileModificationTime(FileName);
  // The platform call gives -1.0 when it has no time, and the earlier value then stays. Source's
  // result is used without a null test, so the constants named here must lie in the range TimeSlot
  // accepts.
  if (modified != -1.0) TimeTub.Source(kTimeFileModified)->Value = modified;
  const double created = platform::GetFileCreationTime(FileName);
  if (created != -1.0) TimeTub.Source(kTimeFileCreated)->Value = created;
  const size_t slash = FileName.find_last_of('/');
  // Only the part after the last slash is searched for a date, so digits in folder names cannot be
  // taken for one.
  const std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
  double fromName = 0.0;
  if (FileNameToDateTime(name, fromName)) TimeTub.Source(kTimeFileName)->Value = fromName;
}

void TMP4File::CloneUdtaItems() { CloneInto(UdtaItems, UdtaItemsEdited); }
void TMP4File::CloneMetaItems() { CloneInto(MetaItems, MetaItemsEdited); }
void TMP4File::CloneUdtaMetaItems() { CloneInto(UdtaMetaItems, UdtaMetaItemsEdited); }
void TMP4File::CloneXtraItems() { CloneInto(XtraItems, XtraItemsEdited); }

TAtom* TMP4File::GetLastRootAtom() const {
  TAtom* last = nullptr;
  for (const auto& a : Atoms)
    if (a->ParentIndex == -1 && (!last || a->Position >= last->Position)) last = a.get();
  return last;
}

bool TMP4File::IsMoovLast() const {
  const TAtom* last = GetLastRootAtom();
  // A file without boxes gives false.
  return last && last->Type == "moov";
}

// Compares the last root box's own size with the bytes from its start to the end of the file. In a
// file of 1000 bytes a last box at 900 must have size 100; with 120 the mismatch is logged and the
// result is false. Without boxes there is nothing to contradict, so it is true.
bool TMP4File::CheckFileSizeMatch() {
  const TAtom* last = GetLastRootAtom();
  if (!last) return true;
  // 64-bit on both sides, so files over 4 GiB pass when their boxes add up.
  const int64_t calculated = FileSize - last->Position;
  const uint64_t read = last->BoxSize();
  // The sign is tested before the cast, since a box starting past the end of the file would
  // otherwise turn into a huge unsigned number.
  if (calculated < 0 || static_cast<uint64_t>(calculated) != read) {
    ModelHost().DebugLog("Calced<>Read in: " + FileName + " " + Decimal(calculated) + " " + Decimal(read));
    return false;
  }
  return true;
}

int64_t TMP4File::FindAtomByPath(std::string_view path) const {
  // The reader keeps the first box of each path: a lookup per key-indexed
  // item stays cheap in a meta of many thousands. A list filled otherwise
  // (a copy of the structure) is searched.
  if (const auto it = pathIndex_.find(std::string(path)); it != pathIndex_.end()) {
    const auto at = static_cast<size_t>(it->second);
    // The stored index is trusted only if that place still holds the same path; otherwise the full
    // search decides.
    if (at < Atoms.Count() && Atoms[at].FullPath == path) return it->second;
  }
  return Atoms.IndexOfPath(path);
}

// Compares only the part after the last backslash, so a box at any depth can match. The first one
// in list order wins.
int64_t TMP4File::FindAtomByName(std::string_view name) const {
  for (size_t i = 0; i < Atoms.Count(); ++i) {
    const std::string& p = Atoms[i].FullPath;
    const size_t slash = p.find_last_of('\\');
    const std::string_view last = slash == std::string::npos ? std::string_view(p) : std::string_view(p).substr(slash + 1);
    if (last == name) return static_cast<int64_t>(i);
  }
  return -1;
}

// With exact set, the path must end with the pattern, ignoring ASCII case; otherwise the pattern
// may stand anywhere, but its case counts. Hits are appended to the list without clearing it, and
// the pointers remain owned by Atoms.
void TMP4File::GetAtomsByPath(std::string_view pattern, bool exact, std::vector<TAtom*>& list) const {
  for (const auto& a : Atoms) {
    // Type bytes stand in the path as stored; the search compares UTF-8.
    const std::string path = AnsiToUtf8(a->FullPath);
    const bool hit = exact ? EndsWithIgnoringCase(path, pattern) : path.find(pattern) != std::string::npos;
    if (hit) list.push_back(a.get());
  }
}

void TMP4File::LoadAtomBytes(TStream& stream, size_t index) {
  // Needs an open Source; without one, or for an index or position out of range, the target stream
  // is left untouched.
  if (!Source || index >= Atoms.Count()) return;
  const TAtom& a = Atoms[index];
  if (a.Position < 0 || a.Position >= FileSize) return;
  const uint64_t avail = static_cast<uint64_t>(FileSize - a.Position);
  // The smaller value is chosen while both are unsigned, so an oversized box size is cut before
  // the cast to signed. A box at 900 claiming 500 bytes in a file of 1000 yields 100.
  const int64_t count = static_cast<int64_t>(std::min<uint64_t>(a.BoxSize(), avail));
  Source->Seek(a.Position);
  stream.CopyFrom(*Source, count);
}

// --- TMP4List ------------------------------------------------------------

TMP4File* TMP4List::GetMP4(int64_t index) const {
  // The negative test comes first, because the cast would turn -1 into a very large number.
  if (index < 0 || static_cast<uint64_t>(index) >= Count()) {
    ModelHost().DebugLog("In GetMP4, error: " + Decimal(index));
    return nullptr;
  }
  return Items[static_cast<size_t>(index)].get();
}

// The file stays owned by the list; an unknown ID gives null without a log line, unlike GetMP4.
TMP4File* TMP4List::FindByID(int32_t id) const {
  for (const auto& f : Items)
    if (f->FileID == id) return f.get();
  return nullptr;
}

bool TMP4List::ContainsFile(std::string_view fileName) const {
  for (const auto& f : Items)
    if (f->FileName == fileName) return true;
  return false;
}
