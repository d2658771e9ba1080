/*
 * Reads the fields of one box in sequence and builds the rows and texts shown for them. Field
 * reads and Skip ask Need first, which compares the bytes left with the bytes wanted before the
 * stream moves; the first shortfall clears ok_ for good. A decoder can therefore read several
 * fields in a row and test Ok() once before using them. TAtomFields runs this reader over the
 * bytes kept in the atom, while ReadSourceBytes goes to the open source file.
 */
#include "model/DecodeSupport.h"

#include <algorithm>

#include "model/ModelHost.h"
#include "model/MediaFile.h"
#include "platform/RuntimeText.h"

// The limit is cut to the stream's size, so a box that claims more bytes than the stream holds
// still ends where the stream does.
TBoxFields::TBoxFields(TStream& stream, int64_t limit, std::string boxType, std::string fileName)
    : stream_(stream),
      limit_(limit < stream.Size() ? limit : stream.Size()),
      type_(std::move(boxType)),
      file_(std::move(fileName)) {}

int64_t TBoxFields::Left() const {
  // A position at or past the limit gives 0, never a negative count; Need relies on this when it
  // casts the result to unsigned.
  const int64_t pos = stream_.Position();
  return pos < limit_ ? limit_ - pos : 0;
}

void TBoxFields::Overrun(std::string_view field) {
  if (!ok_) return;
  ok_ = false;
  ModelHost().DebugLog("Box " + AnsiToUtf8(type_) + " ends inside its field " + std::string(field) +
                       " (offset " + IntToStr(stream_.Position()) + "), decoding stopped in: " + file_);
}

bool TBoxFields::Need(uint64_t n, std::string_view field) {
  if (!ok_) return false;
  // The comparison subtracts instead of adding n to the position, so a huge 64-bit n taken from a
  // file cannot wrap round and pass.
  if (n > static_cast<uint64_t>(Left())) {
    Overrun(field);
    return false;
  }
  return true;
}

bool TBoxFields::Seek(int64_t offset, std::string_view field) {
  if (!ok_) return false;
  // The limit itself is a valid target: it leaves the reader at the end with 0 bytes left. A
  // refused seek does not move the stream.
  if (offset < 0 || offset > limit_) {
    Overrun(field);
    return false;
  }
  stream_.Seek(offset);
  return true;
}

bool TBoxFields::Skip(uint64_t n, std::string_view field) {
  if (!Need(n, field)) return false;
  // Need has already bounded n by Left(), so the cast and the sum stay within the limit.
  stream_.Seek(stream_.Position() + static_cast<int64_t>(n));
  return true;
}

uint8_t TBoxFields::U8(std::string_view field) {
  if (!Need(1, field)) return 0;
  return TBoundedReader(stream_, limit_).U8();
}
uint16_t TBoxFields::U16(std::string_view field) {
  if (!Need(2, field)) return 0;
  return TBoundedReader(stream_, limit_).U16();
}
uint32_t TBoxFields::U24(std::string_view field) {
  if (!Need(3, field)) return 0;
  return TBoundedReader(stream_, limit_).U24();
}
uint32_t TBoxFields::U32(std::string_view field) {
  if (!Need(4, field)) return 0;
  return TBoundedReader(stream_, limit_).U32();
}
uint64_t TBoxFields::U64(std::string_view field) {
  if (!Need(8, field)) return 0;
  return TBoundedReader(stream_, limit_).U64();
}

std::string TBoxFields::Bytes(uint64_t n, std::string_view field) {
  if (!Need(n, field)) return {};
  return TBoundedReader(stream_, limit_).Bytes(static_cast<size_t>(n));
}

double TBoxFields::MP4Time(int version, std::string_view field) {
  // An unknown version is no overrun: Ok() stays true and the position stays put.
  if (version != 0 && version != 1) return 0.0;
  if (!Need(version == 1 ? 8 : 4, field)) return 0.0;
  return ReadMP4Time(stream_, version);
}

// The bytes 00 01 80 00 give 1 + 32768 / 65535, about 1.500008.
double TBoxFields::Fixed16_16(std::string_view field) {
  if (!Need(4, field)) return 0.0;
  TBoundedReader r(stream_, limit_);
  const uint16_t whole = r.U16();
  const uint16_t fraction = r.U16();
  return whole + fraction / 65535.0;
}

void AddAtomRow(TAtom& atom, const std::string& name, const std::string& text, uint32_t offset,
                uint32_t raw) {
  auto row = std::make_unique<TAtomSpecificData>();
  row->Offset = offset;
  row->Raw = raw;
  row->Name = name;
  row->Text = text;
  atom.SpecificData.Add(std::move(row));
}

void AddAtomSpecificData(TAtom& atom, const std::string& name, const std::string& text) {
  AddAtomRow(atom, name, text, 0, 0);
}

bool AddAtomU32Row(TAtom& atom, TBoxFields& fields, const std::string& name) {
  // The offset must be taken before the read, which moves the position past the value.
  const auto offset = static_cast<uint32_t>(fields.Pos());
  const uint32_t raw = fields.U32(name);
  if (!fields.Ok()) return false;
  AddAtomRow(atom, name, UIntToStr(raw), offset, raw);
  return true;
}

std::string DateTimeRowText(double value) {
  if (value == 0.0) return "not set";  // a header time field of 0 seconds
  if (TimeOf(value) == 0.0) return FormatDateTime("yyyy-mm-dd", value);
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

std::string FloatRowText(double value) { return FloatToStr(value); }

std::string FrameRateNumberText(double value) { return FloatToFixed(value, 2); }

std::unique_ptr<TStream> BoxBytesStream(const TAtom& atom) {
  return std::make_unique<TViewStream>(atom.OriginalBytes);
}

TMemoryStream ReadSourceBytes(TMP4File& file, int64_t position, int64_t length) {
  TMemoryStream out;
  if (!file.Source || position < 0 || length <= 0) return out;
  TStream& src = *file.Source;
  if (position >= src.Size()) return out;
  // For a file of 100 bytes, position 90 and length 20 give 10 bytes.
  const int64_t n = std::min(length, src.Size() - position);
  out.SetSize(static_cast<size_t>(n));
  src.Seek(position);
  const size_t got = src.Read(out.Data(), static_cast<size_t>(n));
  // Read may deliver less than asked, so the buffer shrinks to what arrived and no unread bytes
  // are passed on.
  out.SetSize(got);
  out.Seek(0);
  return out;
}

std::string MemoryText(const TMemoryStream& stream) {
  const auto bytes = stream.Bytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Searching backwards from position 0 can only match at the start, which makes this a prefix test.
// The closing backslash keeps out names that merely begin with "moov".
bool IsInsideMoov(const TAtom& atom) { return atom.ParentPath.rfind("\\\\moov\\", 0) == 0; }

int ReadFullBoxHead(TBoxFields& fields, int64_t headerSize) {
  fields.Seek(headerSize, "version");
  const int version = fields.U8("version");
  fields.Skip(3, "flags");
  return version;
}

TBoxTimes ReadBoxTimes(TBoxFields& fields, int64_t headerSize, TBoxTimeFields* where) {
  TBoxTimes t;
  t.Version = ReadFullBoxHead(fields, headerSize);
  TBoxTimeFields w;
  // With an 8-byte header and version 1, creation starts at 12 and ends at 20; the step back to 16
  // reads its low word and leaves the position at 20 for the modification time. In version 0 the
  // field runs from 12 to 16 and is simply read twice. If nothing was read, offset and raw stay 0.
  auto time = [&](double& value, uint32_t& offset, uint32_t& raw, std::string_view name) {
    const int64_t at = fields.Pos();
    value = fields.MP4Time(t.Version, name);
    if (!fields.Ok() || fields.Pos() < at + 4) return;
    // The low word of the seconds ends the field in both widths.
    const int64_t end = fields.Pos();
    fields.Seek(end - 4, name);
    raw = fields.U32(name);
    offset = static_cast<uint32_t>(at);
  };
  time(t.Creation, w.CreationOffset, w.CreationRaw, "creation time");
  time(t.Modification, w.ModificationOffset, w.ModificationRaw, "modification time");
  if (where) *where = w;
  return t;
}

TTrakInfo* TrakOf(const TMP4File& file, const TAtom& atom) {
  return file.TrakInfos.FindByTrackID(static_cast<uint32_t>(atom.TrackID));
}

TAtomFields::TAtomFields(const TMP4File& file, const TAtom& atom) : TAtomFields(file, atom, atom.Type) {}

// The base holding the stream is built first; the reader's base takes a reference to *Stream and
// its size, so the order of the two bases must stay.
TAtomFields::TAtomFields(const TMP4File& file, const TAtom& atom, std::string boxType)
    : TOwnedBoxStream{BoxBytesStream(atom)},
      TBoxFields(*Stream, Stream->Size(), std::move(boxType), file.FileName) {}
