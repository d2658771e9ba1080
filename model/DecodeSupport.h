#pragma once
// What the box-content decoders share: a field reader that is bounded by the
// box it reads, the two row helpers, and the texts of decoded values.
//
// TBoxFields reads big-endian fields of one box through the bounded reader.
// A field that does not fit in the box's bytes is an overrun: the first one
// sends one debug-log line naming the box, the field and the file, and from
// then on every read gives zero and Ok() is false, so the decoder stops
// without reading past the box or taking anything from the missing bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/StreamHelper.h"

struct TAtom;
class TMP4File;
struct TTrakInfo;

// Holds the stream of a TAtomFields so that it exists before the reader.
struct TOwnedBoxStream {
  std::unique_ptr<TStream> Stream;
};

class TBoxFields {
 public:
  // Reads `stream` from its position up to `limit` (an offset in the stream).
  // `boxType` and `fileName` name the box in the log line of an overrun.
  TBoxFields(TStream& stream, int64_t limit, std::string boxType, std::string fileName);

  bool Ok() const { return ok_; }
  int64_t Pos() const { return stream_.Position(); }
  int64_t Limit() const { return limit_; }
  // Bytes between the position and the limit.
  int64_t Left() const;
  // True when n bytes are there; otherwise the overrun of `field`.
  bool Need(uint64_t n, std::string_view field);
  // Moves to an offset at or before the limit; beyond it is an overrun.
  bool Seek(int64_t offset, std::string_view field);
  bool Skip(uint64_t n, std::string_view field);

  uint8_t U8(std::string_view field);
  uint16_t U16(std::string_view field);
  uint32_t U24(std::string_view field);
  uint32_t U32(std::string_view field);
  uint64_t U64(std::string_view field);
  // n bytes as they stand (empty after an overrun).
  std::string Bytes(uint64_t n, std::string_view field);
  // A box time of a version 0 or 1 box; 0.0 and nothing read for others.
  double MP4Time(int version, std::string_view field);
  // 16.16 fixed point: integer part + fraction / 65535.
  double Fixed16_16(std::string_view field);
  // Marks the overrun of `field` (once) without reading.
  void Overrun(std::string_view field);

 private:
  TStream& stream_;
  int64_t limit_;
  std::string type_;
  std::string file_;
  bool ok_ = true;
};

// The head of a full box: after the box header (8 bytes, 16 with a 64-bit
// size) its version byte and three flag bytes. Gives the version (0 after an
// overrun).
int ReadFullBoxHead(TBoxFields& fields, int64_t headerSize = 8);
// A full box head followed by the creation and modification times, as the
// movie, track and media headers and the PRIM box begin.
struct TBoxTimes {
  int Version = 0;
  double Creation = 0.0;
  double Modification = 0.0;
};
// Where the two times stand in the box (offset of the field's first byte) and
// their stored seconds (the low 32 bits of a 64-bit time), for the rows that
// show them.
struct TBoxTimeFields {
  uint32_t CreationOffset = 0;
  uint32_t CreationRaw = 0;
  uint32_t ModificationOffset = 0;
  uint32_t ModificationRaw = 0;
};
TBoxTimes ReadBoxTimes(TBoxFields& fields, int64_t headerSize = 8, TBoxTimeFields* where = nullptr);

// The field reader over a box's bytes as read (BoxBytesStream), holding the
// stream it reads. The overrun line names the box by its type, or by
// `boxType` where one is given.
class TAtomFields : private TOwnedBoxStream, public TBoxFields {
 public:
  TAtomFields(const TMP4File& file, const TAtom& atom);
  TAtomFields(const TMP4File& file, const TAtom& atom, std::string boxType);
};

// Appends a text row (Offset 0, Raw 0).
void AddAtomSpecificData(TAtom& atom, const std::string& name, const std::string& text);
// Appends a number row: Offset := the reader's position, Raw := the big-endian
// 32-bit value read there, Text := Raw in decimal. False after an overrun.
bool AddAtomU32Row(TAtom& atom, TBoxFields& fields, const std::string& name);
// Appends a row with its offset and raw value given.
void AddAtomRow(TAtom& atom, const std::string& name, const std::string& text, uint32_t offset,
                uint32_t raw);

// The text of a date-time row: "YYYY-MM-DD hh:nn:ss", or the date alone when
// the time is exactly midnight; "not set" for the value 0 (a field of 0 seconds).
std::string DateTimeRowText(double value);
// The text of a float row: 15 significant digits, "." as decimal point.
std::string FloatRowText(double value);
// A frame rate as "##0.00": at least one integer digit, two decimals.
std::string FrameRateNumberText(double value);

// A stream over the box's bytes as read (whole box, offset 0 = its size field).
std::unique_ptr<TStream> BoxBytesStream(const TAtom& atom);
// Up to `length` bytes of the source file from `position` (fewer where the
// file ends); empty when no source is open.
TMemoryStream ReadSourceBytes(TMP4File& file, int64_t position, int64_t length);
// The bytes of a memory stream as a byte text.
std::string MemoryText(const TMemoryStream& stream);

// The track record of the box's TrackID, or null.
TTrakInfo* TrakOf(const TMP4File& file, const TAtom& atom);

// True for a box inside a root `moov` (its ParentPath begins with "\\moov\").
bool IsInsideMoov(const TAtom& atom);
