#pragma once
// Tag definitions, tag lists and the tag classes.
//
// A tag ID is 32 bits: the low 16 bits are the TIFF tag number, the high 16
// bits the directory word ($0001 IFD0, $0002 IFD1, else the tag number of the
// pointer tag that leads to the directory: $8769 EXIF, $8825 GPS, $A005
// interoperability, $927C maker note, ...).
//
// A tag keeps its value as the file stores it: raw bytes in the file's byte
// order, with the TIFF type and the element count. The virtual getters and
// setters give typed views; the base class refuses every numeric view.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exif/imgGlobal.h"

class TTag;
struct TTagDef;

// ---------------------------------------------------------------------------
// Tag options

using TTagOptions = uint8_t;
inline constexpr TTagOptions toBigEndian = 0x01;           // raw data is "MM" order
inline constexpr TTagOptions toDecodeValue = 0x02;         // show lookup texts
inline constexpr TTagOptions toReadOnly = 0x04;            // pointer tags, tags of definitions with options
inline constexpr TTagOptions toTruncateLongValues = 0x08;  // cut long texts with " [...]"
inline constexpr TTagOptions toBinaryAsASCII = 0x10;       // binary bytes as characters
inline constexpr TTagOptions toVolatile = 0x20;            // never written

// ---------------------------------------------------------------------------
// Class references: which TTag descendant a definition makes. Every tag class
// has a static `Class` member; a definition holds its address (or nullptr for
// the default class of its TIFF type). Compare references by address.

struct TTagClassInfo {
  std::string_view Name;
  std::unique_ptr<TTag> (*Create)(const TTagDef& def, TTagOptions options);
};
using TTagClass = const TTagClassInfo*;

template <class T>
std::unique_ptr<TTag> MakeTagOfClass(const TTagDef& def, TTagOptions options) {
  return std::make_unique<T>(def, options);
}

// The default class of a TIFF type (nullptr for 0, 11, 12 and above 13).
TTagClass DefaultTagClass(uint32_t tagType);

// ---------------------------------------------------------------------------
// Tag definitions

struct TTagDef {
  uint32_t TagID = 0;
  TTagGroup Group = tgUnknown;  // computed from the ID by the list on adding
  std::string Name;
  std::string Description;
  uint8_t TagType = 0;
  uint16_t Count = 0;           // element count of a new tag; 65535 where open
  std::string LookupTable;      // "key:text,key:text"; one table per element split by "|"
  std::string FormatString;     // display format; one per element split by "|"
  TTagClass TagClass = nullptr;
  uint8_t Options = 0;          // non-zero: tags get toReadOnly
};

// The tag group of an ID by its directory word; `parentID` resolves any
// other word to the full ID of the first item whose tag number equals it
// (returns false when there is none). The chain of parents is followed at
// most MaxGroupDepth steps; a longer chain (a ring) gives tgUnknown.
inline constexpr int MaxGroupDepth = 16;
template <class ParentLookup>
TTagGroup ResolveTagGroup(uint32_t tagID, ParentLookup parentID) {
  for (int depth = 0; depth <= MaxGroupDepth; ++depth) {
    switch (tagID >> 16) {
      case 0x0000: return tgUnknown;
      case 0x0001: return tgExifPrimary;
      case 0x0002: return tgExifThumbnail;
      case 0x8769: return tgExifSub;
      case 0x8825: return tgExifGps;
      case 0x927C: return tgExifMakerNote;
      case 0xA005: return tgExifInterop;
      default: {
        uint32_t parent = 0;
        if (!parentID(tagID, parent)) return tgUnknown;
        tagID = parent;
      }
    }
  }
  return tgUnknown;
}

// An owning list of definitions in the order they were added; the first
// match wins every look-up.
class TTagDefList {
 public:
  TTagDefList() = default;
  TTagDefList(const TTagDefList&) = delete;
  TTagDefList& operator=(const TTagDefList&) = delete;
  virtual ~TTagDefList() = default;

  // Creates and appends a definition. Without a class the default class of
  // the type is taken; types without one raise EImgMeta
  // "[TTagDefList.AddTag] TagType not supported." and nothing is added.
  void AddTag(uint32_t tagID, std::string_view name, uint8_t tagType, uint16_t count,
              std::string_view description, std::string_view lookupTable = {},
              std::string_view formatString = {}, TTagClass tagClass = nullptr,
              uint8_t options = 0);

  void AddByteTag(uint32_t tagID, std::string_view name, uint16_t count,
                  std::string_view description, std::string_view lookupTable = {},
                  std::string_view formatString = {}, TTagClass tagClass = nullptr,
                  uint8_t options = 0);
  void AddStringTag(uint32_t tagID, std::string_view name, uint16_t count,
                    std::string_view description, std::string_view lookupTable = {},
                    TTagClass tagClass = nullptr, uint8_t options = 0);
  void AddUShortTag(uint32_t tagID, std::string_view name, uint16_t count,
                    std::string_view description, std::string_view lookupTable = {},
                    std::string_view formatString = {}, TTagClass tagClass = nullptr,
                    uint8_t options = 0);
  void AddULongTag(uint32_t tagID, std::string_view name, uint16_t count,
                   std::string_view description, std::string_view lookupTable = {},
                   std::string_view formatString = {}, TTagClass tagClass = nullptr,
                   uint8_t options = 0);
  void AddURationalTag(uint32_t tagID, std::string_view name, uint16_t count,
                       std::string_view description, std::string_view lookupTable = {},
                       std::string_view formatString = {}, TTagClass tagClass = nullptr,
                       uint8_t options = 0);
  void AddBinaryTag(uint32_t tagID, std::string_view name, uint16_t count,
                    std::string_view description, std::string_view lookupTable = {},
                    std::string_view formatString = {}, TTagClass tagClass = nullptr,
                    uint8_t options = 0);
  void AddSShortTag(uint32_t tagID, std::string_view name, uint16_t count,
                    std::string_view description, std::string_view lookupTable = {},
                    std::string_view formatString = {}, TTagClass tagClass = nullptr,
                    uint8_t options = 0);
  void AddSLongTag(uint32_t tagID, std::string_view name, uint16_t count,
                   std::string_view description, std::string_view lookupTable = {},
                   std::string_view formatString = {}, TTagClass tagClass = nullptr,
                   uint8_t options = 0);
  void AddSRationalTag(uint32_t tagID, std::string_view name, uint16_t count,
                       std::string_view description, std::string_view lookupTable = {},
                       std::string_view formatString = {}, TTagClass tagClass = nullptr,
                       uint8_t options = 0);
  // Count 1, no lookup table, no format.
  void AddSubIFDTag(uint32_t tagID, std::string_view name, std::string_view description,
                    TTagClass tagClass = nullptr, uint8_t options = 0);

  // The first definition with exactly this ID, or nullptr.
  const TTagDef* FindByID(uint32_t tagID) const;
  // The first definition whose low 16 ID bits equal the tag number.
  const TTagDef* FindByTag(uint16_t tagNumber) const;
  // By name, optionally qualified by a group ("EXIF.ExposureTime",
  // "Primary.Make", ".Make"); ASCII letter case ignored.
  const TTagDef* FindByName(std::string_view name) const;
  // Index of the first definition whose tag number equals the directory
  // word of the ID, or -1.
  int IndexOfParent(uint32_t tagID) const;
  virtual TTagGroup GetTagGroup(uint32_t tagID) const;

  int Count() const { return static_cast<int>(FItems.size()); }
  const TTagDef& operator[](int index) const { return *FItems[static_cast<size_t>(index)]; }
  TTagDef& operator[](int index) { return *FItems[static_cast<size_t>(index)]; }
  void Clear() { FItems.clear(); }
  void Delete(int index) { FItems.erase(FItems.begin() + index); }

 private:
  std::vector<std::unique_ptr<TTagDef>> FItems;
};

// An owning list of tags in the order they were added.
class TTagList {
 public:
  TTagList() = default;
  TTagList(const TTagList&) = delete;
  TTagList& operator=(const TTagList&) = delete;
  virtual ~TTagList();

  int IndexOfTagID(uint32_t tagID) const;
  int IndexOfParent(uint32_t tagID) const;
  virtual TTagGroup GetTagGroup(uint32_t tagID) const;

  int Count() const { return static_cast<int>(FItems.size()); }
  TTag* operator[](int index) const { return FItems[static_cast<size_t>(index)].get(); }
  // Appends the tag; returns its index.
  int Add(std::unique_ptr<TTag> tag);
  void Insert(int index, std::unique_ptr<TTag> tag);
  // Frees the tag at the index and puts the new one in its place.
  void Replace(int index, std::unique_ptr<TTag> tag);
  void Delete(int index);
  void Clear();

 private:
  std::vector<std::unique_ptr<TTag>> FItems;
};

// ---------------------------------------------------------------------------
// Tags

// Key comparison of lookup tables: (candidate, searched text) -> match.
using TLookupCompare = bool (*)(std::string_view candidate, std::string_view searched);
// Both texts convert to integers ("$" hex too) and the integers are equal.
bool SameIntegerText(std::string_view a, std::string_view b);
// Equal ignoring the case of ASCII letters (and of equal length).
bool SameTextNoCase(std::string_view a, std::string_view b);

class TTag {
 public:
  static const TTagClassInfo Class;

  // Copies ID, group, name, description, type, count, format and lookup
  // table from the definition; the raw data stays empty.
  TTag(const TTagDef& def, TTagOptions options);
  TTag(const TTag&) = delete;
  TTag& operator=(const TTag&) = delete;
  virtual ~TTag() = default;

  // A tag of the definition's class (or `tagClass`) with toBigEndian when the
  // flag is set, plus toReadOnly when the definition has options.
  static std::unique_ptr<TTag> CreateWithByteOrder(const TTagDef& def, bool bigEndian);
  static std::unique_ptr<TTag> CreateWithByteOrder(TTagClass tagClass, const TTagDef& def,
                                                   bool bigEndian);
  // A tag of the definition's class (the default class of its type when it
  // names none) with these options.
  static std::unique_ptr<TTag> Create(const TTagDef& def, TTagOptions options);

  virtual double GetAsFloat() const;
  virtual TExifDoubleArray GetAsFloatArray() const;
  virtual int32_t GetAsInteger() const;
  virtual TExifIntegerArray GetAsIntegerArray() const;
  virtual TExifRational GetAsRational() const;
  virtual TExifRationalArray GetAsRationalArray() const;
  virtual std::string GetAsString() const;
  virtual void SetAsFloat(double value);
  virtual void SetAsFloatArray(const TExifDoubleArray& value);
  virtual void SetAsInteger(int32_t value);
  virtual void SetAsIntegerArray(const TExifIntegerArray& value);
  virtual void SetAsRational(const TExifRational& value);
  virtual void SetAsRationalArray(const TExifRationalArray& value);
  virtual void SetAsString(const std::string& value);

  // Copies the bytes; Count := byte count div element size of the type.
  void SetRawData(const uint8_t* data, size_t size);
  void SetRawData(const TBytes& data) { SetRawData(data.data(), data.size()); }

  bool IsBigEndian() const { return (Options & toBigEndian) != 0; }
  bool DecodeValue() const { return (Options & toDecodeValue) != 0; }
  bool IsVolatile() const { return (Options & toVolatile) != 0; }
  bool HasData() const { return !RawData.empty(); }
  uint32_t ElementSize() const { return TagElementSizeOf(TagType); }

  // The value text of the first item whose key matches, else the key.
  static std::string Lookup(std::string_view key, std::string_view table, TLookupCompare compare);
  // The key of the first item whose value text matches (letter case
  // ignored), else the empty text.
  static std::string ReverseLookup(std::string_view value, std::string_view table);

  uint32_t TagID = 0;
  std::string Description;
  TTagGroup Group = tgUnknown;
  std::string Name;
  uint8_t TagType = 0;
  int32_t Count = 0;
  TBytes RawData;
  std::string FormatString;
  std::string LookupTable;
  char ListSeparator = ExifFormatSettings.ListSeparator;
  TTagOptions Options = 0;
  // Read from a file with a count of zero: written again as such.
  bool ReadWithoutData = false;

 protected:
  // For tags not made from a definition (maker-note values).
  TTag() = default;
  [[noreturn]] void Raise(std::string_view format) const;  // message filled with Name

  // Multi-byte access to RawData in the tag's byte order; callers check bounds.
  uint16_t Raw16(size_t offset) const;
  uint32_t Raw32(size_t offset) const;
  void PutRaw16(size_t offset, uint16_t value);
  void PutRaw32(size_t offset, uint32_t value);
};

class TNumericTag : public TTag {
 public:
  static const TTagClassInfo Class;
  TNumericTag(const TTagDef& def, TTagOptions options) : TTag(def, options) {}

 protected:
  TNumericTag() = default;
};

// BYTE, SHORT, LONG, SBYTE, SSHORT, SLONG and IFD values.
class TIntegerTag : public TNumericTag {
 public:
  static const TTagClassInfo Class;
  TIntegerTag(const TTagDef& def, TTagOptions options) : TNumericTag(def, options) {}

  // False when the element lies beyond the raw data.
  bool GetInteger(int index, int32_t& value) const;
  // Writes one element into raw data that already holds it; with the range
  // check a value outside the type's range raises EImgMeta.
  void SetInteger(int index, int32_t value, bool checkRange);

  double GetAsFloat() const override;
  TExifDoubleArray GetAsFloatArray() const override;
  int32_t GetAsInteger() const override;
  TExifIntegerArray GetAsIntegerArray() const override;
  TExifRational GetAsRational() const override;
  TExifRationalArray GetAsRationalArray() const override;
  std::string GetAsString() const override;
  void SetAsInteger(int32_t value) override;
  void SetAsIntegerArray(const TExifIntegerArray& value) override;
  void SetAsString(const std::string& value) override;

 protected:
  TIntegerTag() = default;
};

// An integer whose value is an offset into the TIFF data.
class TOffsetTag : public TIntegerTag {
 public:
  static const TTagClassInfo Class;
  TOffsetTag(const TTagDef& def, TTagOptions options) : TIntegerTag(def, options) {}
};

// A pointer to a sub-directory: read-only, one element of value 0 until the
// writer fills in the directory's offset.
class TSubIFDTag : public TOffsetTag {
 public:
  static const TTagClassInfo Class;
  TSubIFDTag(const TTagDef& def, TTagOptions options);
};

// RATIONAL and SRATIONAL values, and LONG read as a fraction over 1.
class TFloatTag : public TNumericTag {
 public:
  static const TTagClassInfo Class;
  TFloatTag(const TTagDef& def, TTagOptions options) : TNumericTag(def, options) {}

  double GetAsFloat() const override;
  TExifDoubleArray GetAsFloatArray() const override;
  int32_t GetAsInteger() const override;
  TExifIntegerArray GetAsIntegerArray() const override;
  TExifRational GetAsRational() const override;
  TExifRationalArray GetAsRationalArray() const override;
  std::string GetAsString() const override;
  void SetAsFloat(double value) override;
  void SetAsFloatArray(const TExifDoubleArray& value) override;
  void SetAsInteger(int32_t value) override;
  void SetAsIntegerArray(const TExifIntegerArray& value) override;
  void SetAsRational(const TExifRational& value) override;
  void SetAsRationalArray(const TExifRationalArray& value) override;
  void SetAsString(const std::string& value) override;

  // Element access. GetFloat: false when absent or the denominator is 0; a
  // value within 1e-6 of a whole number is that whole number.
  virtual bool GetFloat(int index, double& value) const;
  virtual bool GetRational(int index, TExifRational& value) const;
  virtual void SetFloat(int index, double value);
  virtual void SetRational(int index, const TExifRational& value);

 protected:
  TFloatTag() = default;
  // Stores one rational element at index * 8 (RATIONAL, SRATIONAL only).
  void WriteRational(int index, const TExifRational& value);
  // The value of N / D snapped to a whole number within 1e-6.
  static double RationalValue(const TExifRational& r);
  // Element count of the raw data (its length div the element size).
  int RawElementCount() const;
};

// ASCII text.
class TStringTag : public TTag {
 public:
  static const TTagClassInfo Class;
  TStringTag(const TTagDef& def, TTagOptions options) : TTag(def, options) {}

  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;

 protected:
  TStringTag() = default;
  // The raw bytes without their trailing zero bytes.
  std::string RawText() const;
};

// UNDEFINED byte blocks.
class TBinaryTag : public TTag {
 public:
  static const TTagClassInfo Class;
  TBinaryTag(const TTagDef& def, TTagOptions options) : TTag(def, options) {}

  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
};

// The tag that holds a maker note.
class TMakerNoteTag : public TBinaryTag {
 public:
  static const TTagClassInfo Class;
  TMakerNoteTag(const TTagDef& def, TTagOptions options) : TBinaryTag(def, options) {}
};
