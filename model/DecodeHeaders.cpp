// Decoders of the file-type box, the movie, track and media headers, the
// track handler, the media box and the PRIM box that a written copy keeps
// inside a free box.
#include <algorithm>

#include "model/AtomDecoders.h"
#include "model/DecodeSupport.h"
#include "model/MediaFile.h"
#include "model/ModelHost.h"
#include "platform/RuntimeText.h"

namespace {

// Hands a new time entry over to file.ExtraTimes. The label tells which header and which of its
// two times it came from; the movie header, which belongs to no track, passes TrackID 0.
void AddExtraTime(TMP4File& file, double value, const char* label, int32_t trackID) {
  auto t = std::make_unique<TMP4Time>();
  t->Time.Value = value;
  t->Time.Label = label;
  t->Time.TrackID = trackID;
  file.ExtraTimes.Add(std::move(t));
}

// Boxes below a track take the TrackID of their parent.
void TakeParentTrackID(TMP4File& file, TAtom& atom) {
  // Copies what the parent holds at this moment, so the parent must have its TrackID first: a
  // media header gets it from the media box, which got it in DecodeMdia. A negative ParentIndex
  // means no parent, and TrackID then stays as it is.
  if (atom.ParentIndex >= 0) atom.TrackID = file.Atoms[static_cast<size_t>(atom.ParentIndex)].TrackID;
}

// Handler names: blanks and control characters off both ends, then every
// byte outside 32..127 shown as "?".
std::string HandlerNameText(std::string_view bytes) {
  // Trimming comes first so that control bytes at the ends vanish instead of turning into "?"; one
  // in the middle is still shown. The result is pure ASCII, which is why DecodeHdlr shows it
  // without AnsiToUtf8.
  std::string name = Trim(bytes);
  for (char& c : name) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 32 || b > 127) c = '?';
  }
  return name;
}

}  // namespace

void DecodeFtyp(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  if (atom.DataSize < 0) return;
  // A file-type box holds a few brands. One whose size claims more (a
  // damaged size field) shows the brands of its first bytes only.
  constexpr int64_t kMostBrandBytes = 4096;
  // The 8 covers the major brand and the minor version, which come before the compatible brands.
  const int64_t dataSize = std::min(atom.DataSize, 8 + kMostBrandBytes);
  if (dataSize < atom.DataSize)
    ModelHost().DebugLog("Box ftyp of " + IntToStr(atom.DataSize) + " data bytes: the brands of its first " +
                         IntToStr(dataSize) + " are shown, in: " + file.FileName);
  auto bytes = ReadSourceBytes(file, atom.DataStart, dataSize);
  TBoxFields f(bytes, bytes.Size(), atom.Type, file.FileName);
  const std::string brand = f.Bytes(4, "major brand");
  const uint32_t minor = f.U32("minor version");
  if (!f.Ok()) return;
  std::string text = AnsiToUtf8(brand) + "(v." + UIntToStr(minor) + ")";
  // Whole brands only: a partial one at the end is not read, nor the next box.
  const int64_t count = (dataSize - 8) / 4;
  for (int64_t i = 0; i < count; ++i) {
    const std::string compatible = f.Bytes(4, "compatible brand");
    // A failed read ends the list but keeps the brands gathered so far.
    if (!f.Ok()) break;
    text += " " + AnsiToUtf8(compatible);
  }
  AddAtomSpecificData(atom, "Brand", text);
}

void DecodeMvhd(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  TBoxTimeFields where;
  const auto [version, creation, modification] = ReadBoxTimes(f, atom.HeaderSize(), &where);
  const uint32_t timescale = f.U32("timescale");
  const uint64_t duration = version == 1 ? f.U64("duration") : f.U32("duration");
  // Nothing is stored before this check, so a box that is too short leaves the file's timescale,
  // duration and times untouched.
  if (!f.Ok()) return;
  file.Timescale = timescale;
  file.Duration = duration;
  // The creation time becomes the header source in TimeTub, while the modification time is only
  // kept among the extra times.
  file.TimeTub.Source(kTimeHeader)->Value = creation;
  AddExtraTime(file, modification, "mvhd-modi", 0);
  AddAtomRow(atom, "CreationTime", DateTimeRowText(creation), where.CreationOffset, where.CreationRaw);
  AddAtomRow(atom, "ModificationTime", DateTimeRowText(modification), where.ModificationOffset,
             where.ModificationRaw);
  // Without a timescale the duration cannot be turned into a time, so the row is left out.
  if (timescale != 0)
    AddAtomSpecificData(atom, "DurationMS",
                        FloatRowText(static_cast<double>(duration) / static_cast<double>(timescale)));
}

void DecodeTkhd(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  const auto [version, creation, modification] = ReadBoxTimes(f, atom.HeaderSize());
  // The offset must be taken before the read, which moves the position on to the next field.
  const auto trackIDOffset = static_cast<uint32_t>(f.Pos());
  const auto trackID = static_cast<int32_t>(f.U32("track id"));
  // The box is accepted in stages: if it breaks off after this point, the track id and both times
  // are still kept, and only the later rows are missing.
  if (!f.Ok()) return;
  atom.TrackID = trackID;
  AddExtraTime(file, creation, "tkhd-crea", trackID);
  AddExtraTime(file, modification, "tkhd-modi", trackID);
  AddAtomRow(atom, "TrakID", IntToStr(trackID), trackIDOffset, static_cast<uint32_t>(trackID));
  f.Skip(4, "reserved");
  const auto durationOffset = static_cast<uint32_t>(f.Pos());
  const uint64_t duration = version == 1 ? f.U64("duration") : f.U32("duration");
  if (!f.Ok()) return;
  // Raw is 32 bits wide: a 64-bit duration keeps its low 32 bits there.
  AddAtomRow(atom, "Duration", UIntToStr(duration), durationOffset, static_cast<uint32_t>(duration));
  // Version 1 widens the two times and the duration from 4 to 8 bytes each, which moves the width
  // by 12, from 84 to 96. Those figures assume an 8-byte box header; a 16-byte one adds 8 more, so
  // version 0 then has it at 92.
  const int64_t widthOffset = atom.HeaderSize() - 8 + (version == 1 ? 96 : 84);
  if (!f.Seek(widthOffset, "width")) return;
  const uint32_t width = f.U32("width");
  const uint32_t height = f.U32("height");
  if (!f.Ok()) return;
  // Width and height are 16.16 fixed-point numbers: 0x07800000 >> 16 is 1920, and any fraction is
  // dropped.
  AddAtomRow(atom, "Width", UIntToStr(width >> 16), static_cast<uint32_t>(widthOffset), width >> 16);
  AddAtomRow(atom, "Height", UIntToStr(height >> 16), static_cast<uint32_t>(widthOffset + 4), height >> 16);
}

void DecodeMdhd(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  const auto [_, creation, modification] = ReadBoxTimes(f, atom.HeaderSize());
  const uint32_t timescale = f.U32("timescale");
  if (!f.Ok()) return;
  // The box may belong to no known track; its times are recorded all the same.
  if (TTrakInfo* track = TrakOf(file, atom)) track->Timescale = timescale;
  // Has to precede the two calls below, which label the times with atom.TrackID.
  TakeParentTrackID(file, atom);
  AddExtraTime(file, creation, "mdhd-crea", atom.TrackID);
  AddExtraTime(file, modification, "mdhd-modi", atom.TrackID);
}

void DecodeMdia(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TakeParentTrackID(file, atom);
}

void DecodeHdlr(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  f.Seek(12, "component type");
  THandlerReference h;
  h.ComponentType = f.Bytes(4, "component type");
  h.ComponentSubtype = f.Bytes(4, "component subtype");
  h.Manufacturer = f.Bytes(4, "manufacturer");
  h.Flags = f.U32("flags");
  h.FlagsMask = f.U32("flags mask");
  if (!f.Ok()) return;
  // The name has no length of its own here: it takes all bytes left in the box, so it must be read
  // last.
  h.Name = HandlerNameText(f.Bytes(static_cast<uint64_t>(f.Left()), "component name"));
  atom.Handler = h.ComponentSubtype;
  // The subtype, such as "vide" or "soun", is also set on the parent and grandparent. For a
  // handler in a track these are the media box and the track box, which thereby show their kind
  // without a search through their children.
  if (atom.ParentIndex >= 0) {
    TAtom& parent = file.Atoms[static_cast<size_t>(atom.ParentIndex)];
    parent.Handler = h.ComponentSubtype;
    if (parent.ParentIndex >= 0) file.Atoms[static_cast<size_t>(parent.ParentIndex)].Handler = h.ComponentSubtype;
  }
  if (TTrakInfo* track = TrakOf(file, atom)) track->HandlerRef = h;
  AddAtomSpecificData(atom, "Component type", AnsiToUtf8(h.ComponentType));
  AddAtomSpecificData(atom, "Component subtype", AnsiToUtf8(h.ComponentSubtype));
  AddAtomSpecificData(atom, "Manufacturer", AnsiToUtf8(h.Manufacturer));
  AddAtomSpecificData(atom, "Flags", UIntToStr(h.Flags));
  AddAtomSpecificData(atom, "Flags mask", UIntToStr(h.FlagsMask));
  AddAtomSpecificData(atom, "Component name", h.Name);
}

void DecodePRIM(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  // A box of this type counts only directly inside a free box; anywhere else it is passed over
  // without a row.
  if (atom.ParentType != "free") return;
  // Set before the times are read, so the flag stays true even when they turn out to be
  // unreadable.
  file.HasPRIM = true;
  // Reads from the start of the box, header included, because ReadBoxTimes below is given the
  // header size to find the times; DecodeFtyp reads the data part alone.
  auto bytes = ReadSourceBytes(file, atom.Position, atom.Size);
  TBoxFields f(bytes, bytes.Size(), atom.Type, file.FileName);
  const auto [_, creation, modification] = ReadBoxTimes(f, atom.HeaderSize());
  if (!f.Ok()) return;
  AddAtomSpecificData(atom, "primCreationTime", DateTimeRowText(creation));
  AddAtomSpecificData(atom, "primModificationTime", DateTimeRowText(modification));
  file.PrimCreationTime = creation;
}
