// The box tree reader: turns the bytes of an MP4, MOV or 3GP file into the
// flat box list, breadth first (roots in file order, then their children,
// then the grandchildren, ...). Every box whose type is not a leaf type is
// tried as a container; children are accepted while they look plausible.
//
// Hostile input: a box is accepted only when it is at least 8 bytes (16 with
// a 64-bit size) and ends inside its parent and inside the file, so every
// step moves forward and every box header is distinct; nesting depth and the
// number of boxes are capped.
#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <span>

#include "model/ModelHost.h"
#include "model/MediaFile.h"

namespace {

template <class T>
std::string Decimal(T value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

constexpr std::array<uint32_t, 27> kLeafTypes = {
    FourCC("mdat"), FourCC("mvhd"), FourCC("tkhd"), FourCC("ftyp"), FourCC("stts"), FourCC("stss"),
    FourCC("stsh"), FourCC("stsc"), FourCC("hdlr"), FourCC("stsz"), FourCC("stco"), FourCC("mhdr"),
    FourCC("clef"), FourCC("prof"), FourCC("enof"), FourCC("elst"), FourCC("mdhd"), FourCC("vmhd"),
    FourCC("smhd"), FourCC("dref"), FourCC("gmin"), FourCC("tcmi"), FourCC("data"), FourCC("mdta"),
    FourCC("muuv"), FourCC("\xA9" "xyz"), FourCC("ctts")};

constexpr std::array<uint32_t, 3> kForcedValidTypes = {FourCC("xml "), FourCC("rle "), FourCC("dvc ")};

constexpr std::array<std::string_view, 7> kSampleEntryHandlers = {"soun", "vide", "meta", "hint",
                                                                   "odsm", "sdsm", "text"};

template <size_t N>
bool Contains(const std::array<uint32_t, N>& list, uint32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// The type field read from a box's first 8 bytes (raw bytes, as stored).
uint32_t TypeNumOf(const std::string& type) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | (i < type.size() ? static_cast<uint8_t>(type[i]) : 0u);
  return v;
}

// Replaces every "ilst" in text by "keys".
std::string IlstToKeys(std::string text) {
  for (size_t at = text.find("ilst"); at != std::string::npos; at = text.find("ilst", at + 4))
    text.replace(at, 4, "keys");
  return text;
}

}  // namespace

bool TMP4File::IsValidAtomTypeChar(uint8_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case '_': case '-': case '.': case '~': case '@': case ' ': case 0xA9:
      return true;
    default:
      break;
  }
  // Letters and numbers of the Windows-1252 code page above 0x7F.
  switch (c) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:  // ƒ Š Œ Ž š œ ž Ÿ
    case 0xAA: case 0xB5: case 0xBA:                                                          // ª µ º
    case 0xB2: case 0xB3: case 0xB9: case 0xBC: case 0xBD: case 0xBE:                         // ² ³ ¹ ¼ ½ ¾
      return true;
    default:
      return c >= 0xC0 && c != 0xD7 && c != 0xF7;  // À..ÿ without × and ÷
  }
}

int TMP4File::Depth(const TAtom& atom) const {
  int depth = 0;
  for (int64_t p = atom.ParentIndex; p >= 0 && depth <= kMaxDepth; p = Atoms[static_cast<size_t>(p)].ParentIndex)
    ++depth;
  return depth;
}

void TMP4File::AppendAtom(std::unique_ptr<TAtom> atom) {
  pathIndex_.try_emplace(atom->FullPath, static_cast<int64_t>(Atoms.Count()));
  Atoms.Add(std::move(atom));
  ProcessMessagesEvery(Atoms.Count() - 1);  // the box just appended
}

void TMP4File::ReadAtomTree() {
  Atoms.Clear();
  LastMoovBytes = TByteView();
  pathIndex_.clear();
  if (!Source) return;
  ReadRootAtoms();
  // One pass reads the children of every box that was in the list when the
  // pass began; boxes appended during a pass are read in the next one.
  size_t expandedUpTo = 0;
  while (expandedUpTo < Atoms.Count()) {
    const size_t count = Atoms.Count();
    for (size_t i = expandedUpTo; i < count; ++i) {
      ProcessMessagesEvery(i);  // a pass over leaves appends none
      if (!Atoms[i].Expanded) ReadChildAtoms(i);
    }
    expandedUpTo = count;
  }
  for (size_t i = 0; i < Atoms.Count(); ++i) {
    ProcessMessagesEvery(i);
    Atoms[i].OriginalIndex = static_cast<int64_t>(i);
  }
  LoadMoovBytes();
}

void TMP4File::ReadRootAtoms() {
  TStream& s = *Source;
  TStreamHelper h(s);
  const int64_t size = s.Size();
  int64_t pos = 0;
  // A last box of exactly 8 bytes is read too.
  while (pos >= 0 && InBounds(static_cast<uint64_t>(pos), 8, static_cast<uint64_t>(size))) {
    auto atom = std::make_unique<TAtom>();
    atom->Position = pos;
    s.Seek(pos);
    atom->Size = h.ReadBE_UInt32();
    atom->Type = h.ReadChars4();
    atom->TypeNum = TypeNumOf(atom->Type);
    if (atom->Size == 1) {
      ModelHost().DebugLog("Extended size " + atom->Type + "in " + FileName);
      if (InBounds(static_cast<uint64_t>(pos), 16, static_cast<uint64_t>(size))) atom->LargeSize = ReadBE_UInt64(s);
      if (atom->LargeSize != 0 && atom->LargeSize < 0xFFFFFFFFu) atom->Size = static_cast<uint32_t>(atom->LargeSize);
    }
    atom->ParentIndex = -1;
    atom->FullPath = "\\\\" + atom->Type;
    if (!ValidateAtom(nullptr, *atom)) break;
    if (atom->DataEnd > size)
      ModelHost().DebugLog("Box " + atom->Type + " at " + Decimal(pos) + " runs past the end of " + FileName);
    pos = atom->DataEnd;
    AppendAtom(std::move(atom));
    if (Atoms.Count() >= kMaxAtoms) {
      ModelHost().DebugLog("Too many boxes in " + FileName + "; reading stops");
      break;
    }
  }
}

void TMP4File::ReadChildAtoms(size_t index) {
  TAtom& parent = Atoms[index];
  const TAtom* grand = parent.ParentIndex >= 0 ? &Atoms[static_cast<size_t>(parent.ParentIndex)] : nullptr;
  parent.Expanded = true;
  if (parent.DataSize <= 0) return;
  if (Depth(parent) >= kMaxDepth) {
    ModelHost().DebugLog("Boxes nested too deep in " + FileName + " at " + parent.FullPath);
    return;
  }
  TStream& s = *Source;
  TStreamHelper h(s);
  const int64_t end = std::min(parent.DataEnd, FileSize);  // children end here at the latest
  const bool isSampleEntry = parent.ParentType == "stsd";
  int64_t pos = parent.DataStart;
  int64_t next = pos;
  bool skipped = false;
  uint64_t keyCounter = 1;
  auto skipOnce = [&](int64_t bytes) {
    if (!skipped) {
      skipped = true;
      pos += bytes;
    }
  };
  try {
    do {
      if (!InBounds(static_cast<uint64_t>(pos), 4, static_cast<uint64_t>(end))) break;
      uint64_t peek = 0;
      const bool peeked = PeekBE(s, pos, 4, end, peek);

      int16_t soundVersion = -1;
      if (parent.Type == "stsd") {
        // The sample entry starts here, or 8 bytes on before the first entry.
        const int64_t entry = pos == parent.DataStart ? pos + 8 : pos;
        uint64_t v = 0;
        if (PeekBE(s, entry + 16, 2, end, v)) soundVersion = static_cast<int16_t>(v);
      }
      if (parent.Type == "meta" && peeked && peek == 0) pos += 4;  // version and flags of an ISO meta

      if (parent.Type == "uuid") skipOnce(16);
      if (parent.Type == "stsd") skipOnce(8);
      if (isSampleEntry) {
        const std::string& hd = parent.Handler;
        if (hd == "soun") {
          if (parent.SoundVersion == 0) skipOnce(28);
          else if (parent.SoundVersion == 1) skipOnce(44);
          else if (parent.SoundVersion == 2) skipOnce(64);
        } else if (hd == "vide") {
          if (parent.DataSize > 78 && parent.SoundVersion >= 0) skipOnce(78);
        } else if (hd == "odsm" || hd == "sdsm" || hd == "meta") {
          if (parent.DataSize > 8) skipOnce(8);
        } else if (hd == "hint") {
          if (parent.DataSize > 16) skipOnce(16);
        }
      }
      if (parent.Type == "keys" && grand && grand->Type != "mebx") skipOnce(8);

      // Fewer than 8 bytes left (padding, a closing zero word): no box.
      if (!InBounds(static_cast<uint64_t>(pos), 8, static_cast<uint64_t>(end))) break;
      if (Atoms.Count() >= kMaxAtoms) {
        ModelHost().DebugLog("Too many boxes in " + FileName + "; reading stops");
        break;
      }

      auto child = std::make_unique<TAtom>();
      child->SoundVersion = soundVersion;
      child->ParentIndex = static_cast<int64_t>(index);
      child->Position = pos;
      s.Seek(pos);
      child->Size = h.ReadBE_UInt32();
      child->Type = h.ReadChars4();
      child->TypeNum = TypeNumOf(child->Type);
      if (child->Size == 1) {
        ModelHost().DebugLog("Extended size " + child->Type + "in " + FileName);
        uint64_t large = 0;
        if (PeekBE(s, pos + 8, 8, end, large)) child->LargeSize = large;
        if (child->LargeSize != 0 && child->LargeSize < 0xFFFFFFFFu) child->Size = static_cast<uint32_t>(child->LargeSize);
      }

      if (isSampleEntry) {
        const bool known = std::find(kSampleEntryHandlers.begin(), kSampleEntryHandlers.end(), parent.Handler) !=
                           kSampleEntryHandlers.end();
        if (!known) ModelHost().DebugLog(parent.Handler + " weird handler in: " + FileName);
      }

      if (!ValidateAtom(&parent, *child)) break;

      std::string suffix;
      if (child->Type == "trak") {
        // The track id is in the trak's track header, the child of type
        // tkhd (mostly, not always, its first).
        uint64_t version = 0, id = 0, sizeField = 0, type = 0;
        int64_t tkhd = child->DataStart;
        while (PeekBE(s, tkhd, 4, child->DataEnd, sizeField) && PeekBE(s, tkhd + 4, 4, child->DataEnd, type) &&
               type != TypeNumOf("tkhd")) {
          uint64_t size = sizeField;
          if (size == 1 && !PeekBE(s, tkhd + 8, 8, child->DataEnd, size)) break;
          if (size < 8 || size > static_cast<uint64_t>(child->DataEnd - tkhd)) break;
          tkhd += static_cast<int64_t>(size);
        }
        const int64_t header = sizeField == 1 ? 16 : 8;  // a 64-bit size before the version
        if (type == TypeNumOf("tkhd") && PeekBE(s, tkhd + header, 1, child->DataEnd, version))
          PeekBE(s, tkhd + header + (version == 1 ? 20 : 12), 4, child->DataEnd, id);
        child->TrackID = static_cast<int32_t>(static_cast<uint32_t>(id));
        suffix = "[" + Decimal(child->TrackID) + "]";
      }
      if (child->Type == "hdlr" && parent.Type == "mdia") {
        s.Seek(child->Position + 16);
        TBoundedReader r(s, child->DataEnd);
        const std::string handler = r.Bytes(4);
        child->Handler = handler;
        parent.Handler = handler;
      }
      if (parent.TrackID != -1) child->TrackID = parent.TrackID;
      if (!parent.Handler.empty()) child->Handler = parent.Handler;

      if (parent.Type == "keys" && grand && grand->Type == "meta") child->Type = Decimal(keyCounter++);

      child->FullPath = parent.FullPath + "\\" + child->Type + suffix;
      child->ParentPath = child->FullPath.substr(0, child->FullPath.find_last_of('\\') + 1);
      if (child->Type == "trak") TrakInfos.Add().TrackID = static_cast<uint32_t>(child->TrackID);

      next = child->DataEnd;  // at least 8 bytes on: the walk always moves forward
      AppendAtom(std::move(child));
      pos = next;
    } while (pos < end);
  } catch (const std::exception&) {
    ModelHost().MessageBox(FileName + " except " + Decimal(next) + " " + parent.Type);
  }
}

bool TMP4File::ValidateAtom(const TAtom* parent, TAtom& atom) {
  SetAtomBounds(parent, atom);
  return CheckAtom(parent, atom);
}

void TMP4File::SetAtomBounds(const TAtom* parent, TAtom& atom) {
  if (parent) atom.ParentType = parent->Type;
  // A box whose size field is 1 carries its 64-bit size in a 16-byte header.
  const int64_t header = atom.LargeSize ? 16 : 8;
  const uint64_t size = atom.BoxSize();
  const uint64_t room = static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - atom.Position);
  const int64_t span = static_cast<int64_t>(std::min(size, room));  // clamped; CheckAtom rejects it
  atom.EndOffset = atom.Position + span - 1;
  atom.DataStart = atom.Position + header;
  atom.DataSize = span - header;
  atom.DataEnd = atom.Position + span;
}

bool TMP4File::CheckAtom(const TAtom* parent, TAtom& atom) {
  bool valid = true;
  if (Contains(kLeafTypes, atom.TypeNum)) {
    atom.Leaf = true;
    atom.Expanded = true;
  }
  if (atom.Position > FileSize) valid = false;
  if (parent && static_cast<int64_t>(std::min<uint64_t>(atom.BoxSize(), std::numeric_limits<int64_t>::max())) >
                    parent->DataSize)
    valid = false;
  if (atom.Size == 0) valid = false;
  for (char c : atom.Type)
    if (!IsValidAtomTypeChar(static_cast<uint8_t>(c))) valid = false;
  if (atom.Type.size() != 4) valid = false;
  if (Contains(kForcedValidTypes, atom.TypeNum)) valid = true;
  if (parent && parent->Type == "keys" && atom.DataSize == 0) valid = false;
  if (parent && atom.ParentType == "ilst") {
    // An item of a key-indexed ilst: its type is the number of a keys entry.
    const std::string keyPath = IlstToKeys(parent->FullPath + "\\" + Decimal(atom.TypeNum));
    if (pathIndex_.count(keyPath)) {
      atom.Type = Decimal(atom.TypeNum);
      valid = true;
    }
  }

  // Whatever the rules above say, a box must have room for its header and
  // end inside its parent and inside the file.
  const uint64_t size = atom.BoxSize();
  const uint64_t header = static_cast<uint64_t>(atom.HeaderSize());
  bool fits = size >= header && atom.Position >= 0 &&
              size <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - atom.Position);
  if (fits && parent) fits = atom.Position >= parent->DataStart && atom.DataEnd <= parent->DataEnd && atom.DataEnd <= FileSize;
  if (!fits) {
    ModelHost().DebugLog("Box " + atom.Type + " at " + Decimal(atom.Position) + " of size " + Decimal(size) +
                         " does not fit" + (parent ? " in " + parent->FullPath : std::string()) + " of " + FileName);
    return false;
  }
  return valid;
}

void TMP4File::LoadMoovBytes() {
  // The bytes of each root moov are read once; every box below it gets a view.
  std::vector<std::shared_ptr<const std::vector<uint8_t>>> buffers(Atoms.Count());
  std::vector<int64_t> rootOf(Atoms.Count(), -1);
  for (size_t i = 0; i < Atoms.Count(); ++i) {
    ProcessMessagesEvery(i);
    const TAtom& a = Atoms[i];
    rootOf[i] = a.ParentIndex < 0 ? static_cast<int64_t>(i) : rootOf[static_cast<size_t>(a.ParentIndex)];
    if (a.ParentIndex >= 0 || a.Type != "moov") continue;
    // The part of the box that lies inside the file, read straight into the buffer.
    const uint64_t count = std::min<uint64_t>(a.BoxSize(), static_cast<uint64_t>(FileSize - a.Position));
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    Source->Seek(a.Position);
    Source->ReadBuffer(bytes.data(), bytes.size());
    buffers[i] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    LastMoovBytes = TByteView(buffers[i], 0, buffers[i]->size());  // root boxes come in file order
  }
  for (size_t i = 0; i < Atoms.Count(); ++i) {
    ProcessMessagesEvery(i);
    TAtom& a = Atoms[i];
    const size_t root = static_cast<size_t>(rootOf[i]);
    if (root == i || !buffers[root]) continue;
    const TAtom& moov = Atoms[root];
    a.OriginalBytes = TByteView(buffers[root], static_cast<size_t>(a.Position - moov.Position),
                                static_cast<size_t>(a.BoxSize()));
  }
}
