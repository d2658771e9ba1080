#pragma once
// What one copy is to hold, taken at the start of a write run, and the write
// options read once for the run.
//
// A run writes while the window still pumps its queue: whatever the window
// changes on a file after Go (its time, its place, an item) must not reach a
// copy in the making, nor the checks that prove it. So each file's order is
// taken by value before anything is written (TakeCopyOrder), and the moov
// builder, the photo writer, the checks and the read-back read only the
// order and the options; the photo workers never touch the file list.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/MediaFile.h"
#include "model/VideoTime.h"

// The options the writers and their checks read, from the host's option
// controls of the same names (optcb...).
struct TWriteOptions {
  bool DontWriteTimeAnyWhere = false;
  bool DontWriteMETABox = false;
  bool DontWriteUDTABox = false;
  bool DontWriteMETA1BoxInsideUDTA = false;
  bool DontWriteXtraBoxInsideUDTA = false;
  bool UDTARemoveLocationIfPresent = false;
  bool METARemoveLocationIfPresent = false;
  bool DontChangeMvhdTkhdMdHd = false;
  bool WriteZeroInMVHDAndOtherHeaders = false;
  bool DontChangeFileSystemTime = false;
};
class IModelHost;

// The options as the host (the installed one by default) states them now.
TWriteOptions ReadWriteOptions(IModelHost& host);
TWriteOptions ReadWriteOptions();

// An item of the edited lists, as the copy is to state it.
struct TCopyUdtaItem {
  std::string Name;  // UTF-8
  uint32_t Kind = 0;
  uint16_t Language = 0;
  std::vector<uint8_t> Value;
  std::vector<TUdtaTextRecord> MoreRecords;
  std::vector<uint8_t> SourceBytes;  // the box as read; empty for an item made here
};
struct TCopyMetaItem {
  std::string Key;  // UTF-8
  std::string Namespace;
  uint32_t DataType = 0;
  uint32_t Locale = 0;
  std::vector<uint8_t> Value;
  std::vector<uint8_t> Prefix;  // item children before and after its data box
  std::vector<uint8_t> Suffix;
};
struct TCopyXtraItem {
  std::string Name;
  uint16_t ValueType = 0;
  std::vector<uint8_t> Value;
};

// The order of one copy. The fields are named as the TMP4File fields they
// are taken from (the item lists from its edited lists).
struct TCopyOrder {
  int32_t FileID = 0;
  bool IsMP4 = false;
  std::string FileName;
  std::string DestName;
  // The source as loaded: a copy of a source that changed since is refused.
  int64_t FileSize = 0;
  int64_t LoadedModificationNs = 0;
  TVideoTime NewTime;  // with its zone offset
  bool TimeChanged = false;
  TGeotag Geotag;  // not Valid with GeotagChanged: the place was cleared
  bool GeotagChanged = false;
  // Videos: the facts of the box structure the copy method follows, the
  // edited item lists, and the box list as loaded (a copy of its own: the
  // boxes, the moov's bytes, the header times; no edits). Null for photos.
  bool HasPRIM = false;
  bool MoovIsLast = false;
  bool SizeMatches = false;
  bool HasMoovAndMdat = false;
  std::vector<TCopyUdtaItem> UdtaItems;
  std::vector<TCopyMetaItem> UdtaMetaItems;
  std::vector<TCopyMetaItem> MetaItems;
  std::vector<TCopyXtraItem> XtraItems;
  std::shared_ptr<const TMP4File> Loaded;
};
// The order of a file as it stands now.
TCopyOrder TakeCopyOrder(const TMP4File& file);

// The metadata items the moov builder adds, rewrites or removes, from a
// file's new time and place and the options. The metadata editor shows its
// planned additions from the same rules.
struct TMoovItemRules {
  bool WriteMeta = false;             // a moov meta is built
  bool WriteUdta = false;             // a udta is built
  bool WriteUdtaMeta = false;         // ... with its meta
  bool WriteXtra = false;             // ... with its Xtra
  bool DropCreationDateKeys = false;  // meta keys holding "creationdate", and ffmpeg's "creation_time", go
  bool CreationDateKey = false;       // the copy states com.apple.quicktime.creationdate, the new time
  bool UdtaDayRewritten = false;      // a ©day item (of the udta or its meta) states the new time
  bool UdtaDayDropped = false;        // ©day items (of the udta and its meta) go
  bool DropLocationKeys = false;      // meta keys holding "location" go
  bool LocationKey = false;           // the copy states com.apple.quicktime.location.ISO6709, the place
  bool DropUdtaLocation = false;      // ©xyz items (of the udta and of the meta boxes) go
  bool UdtaLocation = false;          // the copy states a ©xyz item, the place
  bool DropAnyXyz = false;            // every udta item whose name holds "xyz" goes
  bool DropLoci = false;              // the 3GPP loci box, and Nikon's position tags, go
  bool HeaderTimes = false;           // the mvhd, tkhd and mdhd times are written
  bool ZeroHeaderTimes = false;       // ... as zero
};
TMoovItemRules MoovItemRules(bool timeChanged, bool geotagChanged, bool geotagValid, const TWriteOptions& options);
