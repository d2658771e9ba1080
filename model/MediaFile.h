#pragma once
// The in-memory model of loaded media files: the file object TMP4File, the
// file list TMP4List, the flat box list (TAtom, TAtomlist) with the decoded
// rows of each box, the metadata item lists, the track records and the time
// and location collections.
//
// Box files (".mp4", ".mv4", ".mov", ".3gp") are read by the box tree reader
// (BoxReader.cpp) and then decoded (AtomDecoders.h); photos go through
// ReadJPG.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/StreamHelper.h"
#include "model/Streams.h"
#include "model/VideoTime.h"

// An owning list of objects with stable addresses.
template <class T>
class TOwningList {
 public:
  std::vector<std::unique_ptr<T>> Items;

  size_t Count() const { return Items.size(); }
  bool Empty() const { return Items.empty(); }
  T* Get(size_t index) const { return index < Items.size() ? Items[index].get() : nullptr; }
  T& operator[](size_t index) const { return *Items[index]; }
  T& Add() { return *Items.emplace_back(std::make_unique<T>()); }
  T& Add(std::unique_ptr<T> item) { return *Items.emplace_back(std::move(item)); }
  void Delete(size_t index) { Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(index)); }
  void Clear() { Items.clear(); }
  auto begin() const { return Items.begin(); }
  auto end() const { return Items.end(); }
};

// One decoded row of a box. Offset: position inside the box's bytes at which
// a numeric value was read (0 for text rows); Raw: the value read.
struct TAtomSpecificData {
  uint32_t Offset = 0;
  uint32_t Raw = 0;
  std::string Name;
  std::string Text;
};
using TAtomSpecificDataList = TOwningList<TAtomSpecificData>;

// One box of the flat box list.
struct TAtom {
  uint32_t Size = 0;        // the 32-bit size field (or a 64-bit size below 4 GiB)
  uint64_t LargeSize = 0;   // the 64-bit size of a box whose size field is 1; 0 otherwise
  std::string Type = std::string(4, '\0');  // four type bytes, or a key number (see BoxReader.cpp)
  uint32_t TypeNum = 0;     // the four type bytes as a big-endian number
  int64_t Position = 0;     // file offset of the first byte
  int64_t NextDistance = 0; // to the next box in file order (any depth); 0 for the last
  std::string Handler;      // handler type of the box's track; empty when none
  std::string ParentType;   // empty for a root box
  std::string ParentPath;   // FullPath up to and including its last backslash
  std::string FullPath;     // path text, e.g. \\moov\trak[1]\tkhd
  int64_t EndOffset = 0;    // offset of the last byte
  int64_t DataSize = 0;     // bytes after the header
  int64_t DataStart = 0;    // Position + header size (8, or 16 with a 64-bit size)
  int64_t DataEnd = 0;      // one past the box
  TByteView OriginalBytes;  // the whole box as read (boxes under a root moov)
  TMemoryStream ModifiedBytes;  // the box as rewritten; used instead when not empty
  bool Leaf = false;
  bool Expanded = false;
  int64_t ParentIndex = -1;
  int64_t OriginalIndex = 0;
  TAtomSpecificDataList SpecificData;
  int32_t TrackID = -1;
  int16_t SoundVersion = -1;
  // An ilst item or an Xtra box whose value(s) could not be read (a length
  // past the box): what was not read is in no item list.
  bool ItemsUnread = false;

  // The size the box covers: its 64-bit size when it has one, else Size.
  uint64_t BoxSize() const { return LargeSize ? LargeSize : Size; }
  int64_t HeaderSize() const { return DataStart - Position; }
  // The bytes the writer uses: rewritten when there are any, else as read.
  std::span<const uint8_t> CurrentBytes() const {
    return ModifiedBytes.Empty() ? OriginalBytes.Span() : ModifiedBytes.Bytes();
  }
};

class TAtomlist : public TOwningList<TAtom> {
 public:
  // First box whose FullPath equals path; -1 when none.
  int64_t IndexOfPath(std::string_view path) const;
};

// Sort orders of the box list: by Position (-1, 0, 1) and by OriginalIndex
// (the difference).
int CompareAtomsByPosition(const TAtom& a, const TAtom& b);
int64_t CompareAtomsByOriginalIndex(const TAtom& a, const TAtom& b);

// One ilst item.
struct TMetaData {
  std::string Key;        // UTF-8: item type (from Windows-1252) or key text of a keys box
  std::string Namespace;  // key namespace ("mdta"); empty for a named item
  uint32_t DataType = 0;  // 1 = UTF-8 text
  uint32_t Locale = 0;
  TMemoryStream Value;
  bool Unique = true;
  uint32_t Index = 0;
  bool UnderUdta = false;
  // The item's other child boxes as read, before and after its first `data`
  // box (the `mean` and `name` of a freeform "----" item, further `data`
  // boxes such as a second cover image); written back around the value.
  std::vector<uint8_t> ItemPrefix;
  std::vector<uint8_t> ItemSuffix;
};
class TMetaItemList : public TOwningList<TMetaData> {
 public:
  uint32_t HdlrSize = 0;    // size of the hdlr box of the list's meta box
  std::string HdlrType;     // its handler type
};

// A text record of a QuickTime ©-item after its first: the same text in
// another language.
struct TUdtaTextRecord {
  uint16_t Language = 0;
  std::vector<uint8_t> Text;
  bool operator==(const TUdtaTextRecord&) const = default;
};

// One child of moov/udta other than meta and Xtra.
struct TUdtaData {
  std::string Name;       // UTF-8 from the four type bytes (Windows-1252)
  uint32_t Kind = 0;      // 1 text, 100 other bytes
  uint16_t Language = 0;  // of a ©-item's first record
  TMemoryStream Value;    // a ©-item's first record
  uint32_t Index = 0;
  std::vector<TUdtaTextRecord> MoreRecords;  // a ©-item's further records
  // The box as read (empty for an item made here): an item whose fields
  // still decode from these bytes is written as them.
  std::vector<uint8_t> SourceBytes;
};
using TUdtaItemList = TOwningList<TUdtaData>;

// One value of the Xtra box.
struct TXtraData {
  std::string Name;
  uint16_t ValueType = 0;
  TMemoryStream Value;
  uint32_t Count = 0;
  uint32_t Index = 0;
};
using TXtraItemsList = TOwningList<TXtraData>;

struct THandlerReference {
  std::string ComponentType;
  std::string ComponentSubtype;
  std::string Manufacturer;
  uint32_t Flags = 0;
  uint32_t FlagsMask = 0;
  std::string Name;
};

// One track.
struct TTrakInfo {
  uint32_t TrackID = 0;
  uint32_t Timescale = 0;
  std::string FrameRateText;
  std::string FrameRateRange;
  std::string SampleEntryType;
  uint32_t Width = 0;
  uint32_t Height = 0;
  std::string CompressorName;
  THandlerReference HandlerRef;
  std::string CodecText;
  double PixelAspect = 0.0;
};
class TTrakInfoList : public TOwningList<TTrakInfo> {
 public:
  // First track record with that id; nullptr when none.
  TTrakInfo* FindByTrackID(uint32_t id) const;
};

// The time sources by number (each number is the main grid's column of the
// source).
constexpr int kTimeHeader = 3;         // "MVHD/EXIF-creat": the mvhd creation time; a photo's EXIF DateTimeOriginal
constexpr int kTimeQtCreation = 5;     // "QTCreat/EXIF-comp": com.apple.quicktime.creationdate (with its offset);
                                       // a photo's DateTimeOriginal with the offset of its GPS time
constexpr int kTimeFileModified = 6;   // the file system's modification time
constexpr int kTimeFileCreated = 7;    // the file system's creation time
constexpr int kTimeFileName = 8;       // the time in a file name YYYYMMDD_HHMMSS.*
constexpr int kTimeNikonOriginal = 9;  // DateTimeOriginal of Nikon's NCTG box
constexpr int kTimeNikonGps = 10;      // the GPS time of Nikon's NCTG box
constexpr int kTimeExifGps = 11;       // a photo's EXIF GPS time (UTC)

// The location sources by number (the location grid's columns).
constexpr int kPlaceUdtaXyz = 20;       // the udta box's ©xyz position text
constexpr int kPlaceNikon = 21;         // the GPS position of Nikon's NCTG box
constexpr int kPlaceAppleIso6709 = 22;  // com.apple.quicktime.location.ISO6709
constexpr int kPlaceExifGps = 23;       // a photo's EXIF GPS position

// The time collection: the eight time sources by source number (3, 5 to 11,
// the main grid's columns) and three slots of the photo reader.
class TTimeTub {
 public:
  static constexpr int kFirstSource = kTimeHeader;
  static constexpr int kLastSource = kTimeExifGps;

  // The slot of source number 3 or 5 to 11; nullptr for any other number.
  TVideoTime* Source(int sourceNumber);
  const TVideoTime* Source(int sourceNumber) const;
  // Copies the slot into time; for other numbers time is left as it was.
  void GetTime(int sourceNumber, TVideoTime& time) const;
  TVideoTime GetTime(int sourceNumber) const;  // an empty record for other numbers

  TVideoTime ExifOriginalCopy;  // a copy of the photo's DateTimeOriginal value
  TVideoTime GpsWork;           // the GPS time with its derived offset
  TVideoTime Spare;             // filled by nothing

 private:
  std::array<TVideoTime, 8> sources_{};  // 3, 5, 6, 7, 8, 9, 10, 11
};

// The location collection: four location sources by the grid's columns 20
// to 23 and the chosen location.
class TGeotagTub {
 public:
  static constexpr int kFirstSource = kPlaceUdtaXyz;
  static constexpr int kLastSource = kPlaceExifGps;

  TGeotag* Source(int sourceNumber);
  const TGeotag* Source(int sourceNumber) const;
  void GetGeotag(int sourceNumber, TGeotag& geotag) const;
  TGeotag GetGeotag(int sourceNumber) const;

  TGeotag Chosen;

 private:
  std::array<TGeotag, 4> sources_{};
};

// One further header time; Time.Label is "mvhd-modi", "tkhd-crea",
// "tkhd-modi", "mdhd-crea" or "mdhd-modi", Time.TrackID its track.
struct TMP4Time {
  TVideoTime Time;
};
using TMP4TimeExtraList = TOwningList<TMP4Time>;

// Fields of a video sample entry (offsets in the entry).
struct TVideoSampleDescriptor {
  uint32_t EntrySize = 0;             // 0
  std::string EntryType;              // 4
  std::array<uint8_t, 6> Reserved{};  // 8
  uint16_t DataReferenceIndex = 0;    // 14
  std::array<uint8_t, 2> Version{};   // 16
  std::array<uint8_t, 2> Revision{};  // 18
  std::array<uint8_t, 4> Vendor{};    // 20
  uint32_t TemporalQuality = 0;       // 24
  uint32_t SpatialQuality = 0;        // 28
  uint16_t Width = 0;                 // 32
  uint16_t Height = 0;                // 34
  double HorizontalResolution = 0.0;  // 36
  double VerticalResolution = 0.0;    // 40
  uint32_t SampleDataSize = 0;        // 44
  uint16_t FrameCount = 0;            // 48
  uint8_t CompressorNameLength = 0;   // 50
  std::string CompressorName;         // 51
  uint16_t Depth = 0;                 // 82
  uint16_t ColorTableID = 0;          // 84
};

// One loaded file.
class TMP4File {
 public:
  TMP4File();
  ~TMP4File();
  TMP4File(const TMP4File&) = delete;
  TMP4File& operator=(const TMP4File&) = delete;

  std::string FileName;
  std::string DestName;
  bool IsMP4 = false;
  TAtomlist Atoms;
  // The read-only source stream; open only while LoadFile runs.
  std::unique_ptr<TStream> Source;
  TMetaItemList MetaItems;
  TMetaItemList MetaItemsEdited;
  TMetaItemList UdtaMetaItems;
  TMetaItemList UdtaMetaItemsEdited;
  TUdtaItemList UdtaItems;
  TUdtaItemList UdtaItemsEdited;
  TXtraItemsList XtraItems;
  TXtraItemsList XtraItemsEdited;
  TTrakInfoList TrakInfos;
  TGeotagTub GeotagTub;
  TGeotag Geotag;
  TTimeTub TimeTub;
  TMP4TimeExtraList ExtraTimes;
  TVideoTime NewTime;
  uint32_t Timescale = 0;
  uint64_t Duration = 0;
  double PixelAspect = 1.0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  // A photo's size as its JPEG frame header gives it (0 x 0 when none was
  // read); Width and Height above follow the EXIF size tags.
  uint32_t FrameWidth = 0;
  uint32_t FrameHeight = 0;
  uint8_t Orientation = 0;
  TVideoSampleDescriptor VideoSample;
  std::string MajorBrand;
  int32_t FileID = 0;
  int64_t FileSize = 0;
  // The modification time of the file as loaded (nanoseconds since 1970);
  // a copy of a file that changed since is refused.
  int64_t LoadedModificationNs = 0;
  bool HasPRIM = false;
  bool MoovIsLast = false;
  bool SizeMatches = false;
  bool HasFtyp = false;
  bool HasMoovAndMdat = false;
  bool TimeChanged = false;
  bool GeotagChanged = false;
  bool HasGeotag = false;
  std::string ProcessNotes;
  double PrimCreationTime = 0.0;
  // The whole last root `moov` as read (the part inside the file).
  TByteView LastMoovBytes;
  bool CopyValidated = false;

  // Loads one file. Never raises: false when it cannot be opened or read
  // (then *failure, when given, says why and the file is to be left out;
  // the line also goes to the debug log).
  bool LoadFile(const std::string& fileName, std::string* failure = nullptr);

  // Steps of loading (called by LoadFile).
  void ParseMP4();
  void ReadJPG(const std::string& fileName);
  void DetectMajorBrand();
  void ReadFileSystemTimes();

  // The box tree reader (BoxReader.cpp).
  void ReadAtomTree();
  void ReadRootAtoms();
  void ReadChildAtoms(size_t index);
  bool ValidateAtom(const TAtom* parent, TAtom& atom);
  void SetAtomBounds(const TAtom* parent, TAtom& atom);
  bool CheckAtom(const TAtom* parent, TAtom& atom);
  static bool IsValidAtomTypeChar(uint8_t c);

  void CloneUdtaItems();
  void CloneMetaItems();
  void CloneUdtaMetaItems();
  void CloneXtraItems();

  TAtom* GetLastRootAtom() const;
  bool IsMoovLast() const;
  bool CheckFileSizeMatch();
  int64_t FindAtomByPath(std::string_view path) const;
  int64_t FindAtomByName(std::string_view name) const;
  // Appends every box whose path (as UTF-8) ends with the pattern ignoring
  // case (exact) or contains it (not exact).
  void GetAtomsByPath(std::string_view pattern, bool exact, std::vector<TAtom*>& list) const;
  // Copies the box's bytes from the source into stream (the part that exists).
  void LoadAtomBytes(TStream& stream, size_t index);

  // Limits of the box tree reader against hostile files.
  static constexpr int kMaxDepth = 64;
  static constexpr size_t kMaxAtoms = 1u << 20;

 private:
  void AppendAtom(std::unique_ptr<TAtom> atom);
  void LoadMoovBytes();
  int Depth(const TAtom& atom) const;
  std::unordered_map<std::string, int64_t> pathIndex_;  // first box of each FullPath
};

// The loaded files in the order the window shows them.
class TMP4List : public TOwningList<TMP4File> {
 public:
  // The file at index; nullptr (with a debug-log line) outside the list.
  TMP4File* GetMP4(int64_t index) const;
  TMP4File* FindByID(int32_t id) const;
  bool ContainsFile(std::string_view fileName) const;
};
