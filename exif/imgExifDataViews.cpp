// TExifData: thumbnail bytes, image size and orientation, GPS position and
// the completion of the 35 mm focal length.
#include <cmath>
#include <limits>

#include "exif/imgExifData.h"
#include "exif/imgUtils.h"
#include "platform/RuntimeText.h"

namespace {

// Supplies the derived views of the tag store: thumbnail bytes, image size, orientation, GPS
// position and the 35 mm focal length. Reads go through small helpers that turn a missing tag or a
// throwing getter into false, NaN or an empty string, so the view getters can chain fallbacks
// without handling exceptions. They look tags up with the Find methods, which add nothing, while
// the setters use the Get methods, which create absent tags. The focal length completion builds on
// the size getters and runs from the outermost EndReading, before OnEndReading.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The views read values of tags that came from a file, whose TIFF types need
// not be those of their definitions; a getter that refuses gives "no value".
bool TryInteger(const TTag* tag, int32_t& value) {
  // A null tag is accepted, so callers can pass a look-up result straight in. When the getter
  // throws, value keeps what the caller put there.
  if (tag == nullptr || !tag->HasData()) return false;
  try {
    value = tag->GetAsInteger();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

double FloatOf(const TTag* tag) {
  if (tag == nullptr || !tag->HasData()) return NaN;
  try {
    return tag->GetAsFloat();
  } catch (const std::exception&) {
    return NaN;
  }
}

// An empty string stands for both an absent tag and a failed read, so callers must test for it
// before indexing.
std::string TextOf(const TTag* tag) {
  if (tag == nullptr) return {};
  try {
    return tag->GetAsString();
  } catch (const std::exception&) {
    return {};
  }
}

struct TGPSNames {
  std::string_view Value, Reference, Positive, Negative;
};

// Indexed by TGPSCoordinate, so the rows must stay in the order of that enum. Altitude has no
// letters because its reference is a number.
constexpr TGPSNames GPSNames[3] = {
    {"GPSLongitude", "GPSLongitudeRef", "E", "W"},
    {"GPSLatitude", "GPSLatitudeRef", "N", "S"},
    {"GPSAltitude", "GPSAltitudeRef", "", ""},
};

// The diagonal of a 36 x 24 mm frame.
constexpr double FullFrameDiagonal = 43.266615305567875;

}  // namespace

// ---------------------------------------------------------------------------
// Thumbnail

void TExifData::LoadThumbnailFromStream(TImgStream& stream, int64_t size, bool updateTags) {
  Thumbnail.clear();
  // Must come before the new bytes are stored, since RemoveThumbnail also empties Thumbnail.
  if (updateTags) RemoveThumbnail();
  int32_t width = 0, height = 0;
  if (!GetJpegImageSize(stream, width, height)) throw EImgMeta(std::string(rsOnlyJpegThumbnail));
  // Without a size: what the stream holds from its position on.
  const int64_t count = size >= 0 ? size : stream.Remaining();
  // Checked before the buffer is allocated, and it also keeps the later cast of count to int32_t
  // in range.
  if (count > MaxThumbnailSize) throw EImgMeta(std::string(rsThumbnailTooLarge));
  TBytes bytes(static_cast<size_t>(count));
  if (count > 0 && stream.Read(bytes.data(), count) != count)
    throw EImgMeta(std::string(rsThumbnailReadError));
  // Reached only after a complete read, so a short read leaves the thumbnail empty rather than
  // partly filled.
  Thumbnail = std::move(bytes);
  if (!updateTags) return;
  const struct {
    uint32_t TagID;
    int32_t Value;
  } tags[] = {
      {ExifTagIDThumbnailCompression, 6},
      {ExifTagIDThumbnailWidth, width},
      {ExifTagIDThumbnailHeight, height},
      {ExifTagIDThumbnailOffset, 0},
      {ExifTagIDThumbnailSize, static_cast<int32_t>(count)},
  };
  // GetTagByID creates the tags removed above. Their directory word is 0x0002, a root directory,
  // so AddTag needs no pointer tag for them.
  for (const auto& t : tags)
    if (TTag* tag = GetTagByID(t.TagID)) tag->SetAsInteger(t.Value);
}

void TExifData::SaveThumbnailToStream(TImgStream& stream) const {
  if (Thumbnail.empty()) return;
  const auto size = static_cast<int64_t>(Thumbnail.size());
  if (stream.Write(Thumbnail.data(), size) != size)
    throw EImgMeta(std::string(rsThumbnailWriteError));
}

void TExifData::RemoveThumbnail() {
  Thumbnail.clear();
  // Runs backwards so that a deletion does not shift tags still to be visited.
  for (int i = TagList.Count() - 1; i >= 0; --i)
    if (TagList[i]->Group == tgExifThumbnail) TagList.Delete(i);
}

// ---------------------------------------------------------------------------
// Image size and orientation

int32_t TExifData::GetImageWidth() const {
  int32_t value = 0;
  if (TryInteger(FindTagByName("ImageWidth"), value)) return value;
  if (TryInteger(FindTagByName("Exif.ExifImageWidth"), value)) return value;
  return 0;
}

int32_t TExifData::GetImageHeight() const {
  int32_t value = 0;
  if (TryInteger(FindTagByName("ImageHeight"), value)) return value;
  if (TryInteger(FindTagByName("Exif.ExifImageHeight"), value)) return value;
  return 0;
}

int32_t TExifData::GetOrientation() const {
  int32_t value = 0;
  // Keeps the low byte only: a stored 0x0106 gives 6.
  if (TryInteger(FindTagByName("Orientation"), value)) return value & 0xFF;
  return 0;
}

// ---------------------------------------------------------------------------
// GPS position

double TExifData::GetGPSPosition(TGPSCoordinate coordinate) const {
  const TGPSNames& names = GPSNames[coordinate <= gcAltitude ? coordinate : gcLongitude];
  const TTag* valueTag = FindTagByName(names.Value);
  if (valueTag == nullptr) return NaN;
  const double value = FloatOf(valueTag);
  const TTag* refTag = FindTagByName(names.Reference);
  if (refTag == nullptr) return value;
  // Altitude must return here, because its Negative text is empty and has no first character to
  // compare below.
  if (coordinate == gcAltitude) {
    int32_t ref = 0;
    return TryInteger(refTag, ref) && ref == 1 ? -value : value;
  }
  const std::string ref = TextOf(refTag);
  // Only the first character decides: 12.5 with "W" gives -12.5. An empty or other reference
  // leaves the value positive.
  return !ref.empty() && ref[0] == names.Negative[0] ? -value : value;
}

void TExifData::SetGPSPosition(TGPSCoordinate coordinate, double value) {
  const TGPSNames& names = GPSNames[coordinate <= gcAltitude ? coordinate : gcLongitude];
  // The sign goes to the reference alone: latitude -33.5 is stored as 33.5 and "S". Zero counts as
  // positive.
  if (TTag* valueTag = GetTagByName(names.Value)) valueTag->SetAsFloat(std::fabs(value));
  TTag* refTag = GetTagByName(names.Reference);
  if (refTag == nullptr) return;
  if (coordinate == gcAltitude)
    refTag->SetAsInteger(value < 0 ? 1 : 0);
  else
    refTag->SetAsString(std::string(value < 0 ? names.Negative : names.Positive));
}

// ---------------------------------------------------------------------------
// 35 mm focal length

void TExifData::FixFocalLengthTags() {
  try {
    if (IndexOfTagID(ExifTagIDFocalLengthIn35mmFilm) >= 0) return;
    const double focal = FloatOf(FindTagByID(ExifTagIDFocalLength));
    // The negated comparison also rejects NaN, which FloatOf returns for a missing value.
    if (!(focal > 0) || !std::isfinite(focal)) return;

    const TTag* unitTag = FindTagByID(ExifTagIDFocalPlaneResolutionUnit);
    // The general resolution unit is consulted only when the focal-plane unit tag is absent, not
    // when it is unreadable.
    if (unitTag == nullptr) unitTag = FindTagByID(ExifTagIDResolutionUnit);
    int32_t unit = 0;
    if (!TryInteger(unitTag, unit)) return;
    double unitMM = 0;
    // Millimetres per resolution unit; any other code ends the completion without adding a tag.
    switch (unit) {
      case 2: unitMM = 25.4; break;
      case 3: unitMM = 10.0; break;
      case 4: unitMM = 1.0; break;
      case 5: unitMM = 0.001; break;
      default: return;
    }
    const double resX = FloatOf(FindTagByID(ExifTagIDFocalPlaneXResolution));
    const double resY = FloatOf(FindTagByID(ExifTagIDFocalPlaneYResolution));
    if (!(resX > 0) || !(resY > 0)) return;  // also NaN

    // Pixels divided by pixels per unit give the sensor size. With unit 3, 3000 x 2000 pixels at
    // 1000 per unit make 30 x 20 mm, diagonal about 36.06, so a 50 mm focal length becomes 60.
    const double w = GetImageWidth() * unitMM / resX;
    const double h = GetImageHeight() * unitMM / resY;
    const double diagonal = std::sqrt(w * w + h * h);
    // A zero diagonal means neither image dimension was available; stopping here avoids dividing
    // by it.
    if (!(diagonal > 0) || !std::isfinite(diagonal)) return;
    const double equivalent = focal * FullFrameDiagonal / diagonal;
    if (std::isnan(equivalent)) return;

    const TTagDef* def = FindExifTagDef(ExifTagIDFocalLengthIn35mmFilm);
    if (def == nullptr) return;
    TTagOptions options = toReadOnly | toVolatile;
    if (BigEndian) options |= toBigEndian;
    auto tag = TTag::Create(*def, options);
    // A whole number of millimetres within the tag's SHORT range.
    const double clamped = equivalent < 0 ? 0 : equivalent > 65535 ? 65535 : equivalent;
    tag->SetAsInteger(static_cast<int32_t>(RoundHalfAway(clamped)));
    // Goes through the parent rule, so the pointer tag for directory 0x8769 is added first if it
    // is missing.
    AddOrReplaceTag(std::move(tag));
  } catch (const std::exception&) {
    // The completion is a convenience; it never makes a read fail.
  }
}
