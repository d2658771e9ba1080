#pragma once
// Writing and checking photo copies.
//
// A photo copy is the source's compressed image with its metadata written
// again by the EXIF writer: the corrected time goes into the GPS date and
// time stamps (UTC), DateTimeOriginal, DateTimeDigitized and DateTime (local
// time) and the OffsetTime tags that exist; a location the user changed
// into the GPS position tags (a cleared one removes them; otherwise they stay
// as the source has them). The date and GPS properties of an XMP packet
// follow the same way (exif/imgXmp.h); a packet that cannot take them is
// kept as it is, and the check logs that it was not updated. The copy is
// written under a temporary name beside its destination, flushed, checked
// and only then renamed to its destination name. It counts as valid when its
// image decodes, its GPS time is within a second of the new time, the date
// texts, the GPS date, version and references read back as written, its XMP
// packets hold what was asked and nothing else changed (CompareJpegXmp), and
// it keeps every tag and segment of the source that was not asked to change,
// and the image data (CompareJpegCopy).
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/CopyOrder.h"
#include "model/VideoTime.h"

class TMP4File;
class TImgInfo;
class TTempCopy;
struct TXmpEdit;

// The bytes of the photo copy of one file from the source's bytes (which
// stay as they were). Raises EImgMeta when no copy without a loss can be
// made.
std::vector<uint8_t> MakeJPGCopy(const TCopyOrder& order, std::vector<uint8_t>& source);
// The tag IDs the copy is asked to change or remove.
std::set<uint32_t> JPGChangedTags(const TCopyOrder& order);
// The properties of the source's XMP packet the copy is asked to rewrite or
// remove: the date properties with a new time, the GPS properties with a
// changed or cleared location.
std::vector<TXmpEdit> JPGXmpEdits(const TCopyOrder& order);
// The whole photo copy in two halves, so that copies can be made on worker
// threads while the run reports the ones before them. PrepareJPGCopy calls
// nothing of the window: it writes the copy under its temporary name, reads
// it back and checks it, and keeps what the check found; CommitNewJPGCopy
// brings a valid copy to the disk with its file times and commits it when
// its destination name is free (a worker may do both: no file is replaced
// then, so a copy made ahead that the run does not take can go again without
// a loss); CommitJPGCopy makes it durable under its destination name (the
// rename and the folder sync, on the run's thread when the photo's turn has
// come: a file of the target folder that the copy replaces stays until
// then); ReportJPGCopy, on the run's thread, shows the decoded copy and
// writes the findings to the process logs.
struct TJPGView {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Rgb;  // rows of RGB bytes, Width * 3 per row
};
struct TJPGCheck {
  bool Valid = false;
  bool Decoded = false;
  TJPGView View;  // the copy at an eighth of its size, when it decoded
  std::vector<std::pair<bool, std::string>> Lines;  // (error log?, line) in log order
};
struct TJPGCopyJob {
  std::string Error;                // why no copy was made; empty when one was
  TJPGCheck Check;
  std::shared_ptr<TTempCopy> Temp;  // the valid copy, open under its temporary name
  bool NoSpace = false;             // no copy for want of space on the disk
  bool Flushed = false;             // on the disk with its file times, under its temporary name
  bool Committed = false;           // durable under its destination name (CommitJPGCopy)
  std::string CommitError;          // why the flush or the commit of a valid copy failed
};
TJPGCopyJob PrepareJPGCopy(const TCopyOrder& order);
// Flushes a prepared valid copy and sets its file times, without the window,
// and commits it (rename, folder sync) only when no file holds its
// destination name (TDurableFile::RenameToNewName): a file there is left
// for CommitJPGCopy to replace in the photo's turn. What happened goes into
// the job. fileTimeUTC: the copy's file times (a day count taken as UTC);
// 0.0 leaves them as written.
TJPGCopyJob CommitNewJPGCopy(TJPGCopyJob job, double fileTimeUTC);
// Commits a prepared valid copy to its destination name (the flush and the
// file times unless CommitNewJPGCopy did them, the rename, the folder sync)
// without the window; what happened goes into the job. A copy committed
// already stays so; one whose flush failed is not committed.
TJPGCopyJob CommitJPGCopy(TJPGCopyJob job, double fileTimeUTC);
// The report of a prepared copy of the source `fileName` whose commit was
// already tried (CommitJPGCopy). Logs the findings (no OK line for a copy
// that is not durable); true when the copy stands.
bool ReportJPGCopy(const std::string& fileName, TJPGCopyJob& job);
// The check of a copy (its bytes as read back) against its source and its
// order, without the window: what the report shows and logs.
TJPGCheck CheckJPGBytes(const TCopyOrder& order, const std::vector<uint8_t>& source,
                        std::vector<uint8_t>& copy);
// Shows the decoded copy and writes the findings to the process logs.
void ReportJPGCheck(const TJPGCheck& check);
// JPEG bytes decoded at an eighth of their size, for speed; false when they
// do not decode.
bool DecodeJPGView(const std::vector<uint8_t>& bytes, TJPGView& view);

// The EXIF steps of a copy; each creates the EXIF data (little-endian) when
// the image has none.
// GPSDateStamp "yyyy:mm:dd" and GPSTimeStamp h/1, m/1, s/1 of a UTC time.
void WriteJPGGPSDateTime(TImgInfo& info, double utc);
// DateTimeOriginal, DateTimeDigitized and DateTime.
void WriteJPGTimes(TImgInfo& info, double local);
// OffsetTime, OffsetTimeOriginal and OffsetTimeDigitized, where present,
// as "+02:00".
void WriteJPGZoneOffsets(TImgInfo& info, double zoneOffsetHours);
// The GPS altitude (when the location has one), latitude and longitude with
// their reference tags.
void WriteJPGGeotag(TImgInfo& info, const TGeotag& geotag);
// Removes the GPS latitude, longitude and altitude tags and their reference
// tags.
void RemoveJPGGeotag(TImgInfo& info);

// The offsets of the compressed image in JPEG bytes: [begin, end) from the
// first SOS marker to the end of the EOI marker (the end of the bytes when
// no EOI follows). False when no SOS marker is found.
bool JpegImageDataRange(const std::vector<uint8_t>& bytes, size_t& begin, size_t& end);
