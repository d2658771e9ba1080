// The IPTC tag classes and the IPTC store (the definition table is in
// IptcTagDefs.cpp).
#include "exif/imgIptcData.h"

#include <algorithm>

#include "exif/imgUtils.h"
#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

// Keeps each IPTC value as text in the tag's raw data, and parses or formats it only when a caller
// asks for a date, a time or a joined list. The setters of the tag classes all end in
// SetStoredText, the one path that stores text without a check. A repeatable tag holds its values
// in a single raw text, split by IptcValueSeparator. TIptcData owns the tags, found by ID, and
// keeps the resource blocks in the order they were added.
const TTagClassInfo TIptcStringTag::Class{"TIptcStringTag", &MakeTagOfClass<TIptcStringTag>};
const TTagClassInfo TIptcMultiStringTag::Class{"TIptcMultiStringTag",
                                               &MakeTagOfClass<TIptcMultiStringTag>};
const TTagClassInfo TIptcObjectAttrTag::Class{"TIptcObjectAttrTag",
                                              &MakeTagOfClass<TIptcObjectAttrTag>};
const TTagClassInfo TIptcUrgencyTag::Class{"TIptcUrgencyTag", &MakeTagOfClass<TIptcUrgencyTag>};
const TTagClassInfo TIptcDateTag::Class{"TIptcDateTag", &MakeTagOfClass<TIptcDateTag>};
const TTagClassInfo TIptcTimeTag::Class{"TIptcTimeTag", &MakeTagOfClass<TIptcTimeTag>};

namespace {
constexpr std::string_view kUrgencyError =
    "Tag \"Urgency\" can only contain one numeric character 0..9";
}  // namespace

// ---------------------------------------------------------------------------
// Tag classes

TIptcStringTag::TIptcStringTag(const TTagDef& def, TTagOptions options)
    : TStringTag(def, options), MaxLength(def.Count) {
  // The definition's Count serves as the length limit, so it goes to MaxLength and the tag itself
  // starts with a count of 1.
  Count = 1;
}

void TIptcStringTag::SetStoredText(std::string_view text) {
  // The call names TStringTag because a virtual one would reach overrides such as
  // TIptcUrgencyTag::SetAsString, which call back here without end.
  TStringTag::SetAsString(std::string(text));
}

std::string TIptcMultiStringTag::GetAsString() const {
  std::string out;
  for (char c : RawText()) {
    if (c == IptcValueSeparator)
      out += IptcMultiValueSeparator;
    else
      out += c;
  }
  return out;
}

void TIptcMultiStringTag::SetAsString(const std::string& value) {
  // AddString appends, so the old values must go first; an empty text leaves the tag without data.
  RawData.clear();
  if (value.empty()) return;
  for (const std::string& part : SplitStr(value, IptcMultiValueSeparator)) AddString(part);
}

void TIptcMultiStringTag::AddString(const std::string& value) {
  // The limit counts bytes: with MaxLength 32, a 40-byte value keeps its first 32. A negative
  // limit counts as 0, since the cast would turn it into a huge size.
  const size_t keep =
      std::min(value.size(), static_cast<size_t>(std::max<int32_t>(MaxLength, 0)));
  AppendValue(std::string_view(value).substr(0, keep));
}

void TIptcMultiStringTag::AppendValue(std::string_view value) {
  std::string raw = RawText();
  if (raw.empty())
    raw = value;
  else {
    raw += IptcValueSeparator;
    raw += value;
  }
  // Bypasses SetAsString, which would split a value such as "a, b" in two.
  SetStoredText(raw);
}

std::vector<std::string> TIptcMultiStringTag::Values() const {
  return SplitStr(RawText(), std::string_view(&IptcValueSeparator, 1));
}

void TIptcObjectAttrTag::AddString(const std::string& value) {
  TIptcMultiStringTag::AddString(value);
}

void TIptcUrgencyTag::SetAsString(const std::string& value) {
  if (!value.empty()) {
    int32_t v = -1;
    // Throws before storing, so a refused value leaves the old text in place.
    if (!TryStrToInt(value, v) || v < 0 || v > 9) throw EImgMeta(std::string(kUrgencyError));
  }
  SetStoredText(value);
}

double TIptcDateTag::GetAsDate() const {
  const std::string raw = RawText();
  if (raw.size() < 8) return 0;
  // "20240315" gives 2024, 3 and 15; characters after the eighth are ignored.
  return EncodeDate(StrToInt(raw.substr(0, 4)), StrToInt(raw.substr(4, 2)),
                    StrToInt(raw.substr(6, 2)));
}

void TIptcDateTag::SetAsDate(double date) { SetStoredText(FormatDateTime("yyyymmdd", date)); }

std::string TIptcDateTag::GetFormat() const {
  return FormatString.empty() ? std::string(ExifFormatSettings.ShortDateFormat) : FormatString;
}

std::string TIptcDateTag::GetAsString() const { return FormatDateTime(GetFormat(), GetAsDate()); }

void TIptcDateTag::SetAsString(const std::string& value) {
  const std::string format = GetFormat();
  // Either way the value passes through a day count, so the stored text is yyyymmdd whatever the
  // display format.
  SetAsDate(format == "yyyymmdd" ? IptcDateToDate(value) : ScanDateTime(format, value));
}

double TIptcTimeTag::GetAsTime() const {
  const std::string raw = RawText();
  if (raw.size() < 6) return 0;
  // "143005+0100" gives 14:30:05; the zone is not applied.
  return EncodeTime(StrToInt(raw.substr(0, 2)), StrToInt(raw.substr(2, 2)),
                    StrToInt(raw.substr(4, 2)), 0);
}

void TIptcTimeTag::SetAsTime(double time) {
  // Replaces the whole text, including a zone stored earlier.
  SetStoredText(FormatDateTime("hhnnss", time) + TimeZoneText());
}

std::string TIptcTimeTag::GetFormat() const {
  return FormatString.empty() ? std::string(ExifFormatSettings.LongTimeFormat) : FormatString;
}

std::string TIptcTimeTag::GetAsString() const { return FormatDateTime(GetFormat(), GetAsTime()); }

void TIptcTimeTag::SetAsString(const std::string& value) {
  const std::string format = GetFormat();
  SetAsTime(format == "hhnnss" ? IptcTimeToTime(value) : ScanDateTime(format, value));
}

// ---------------------------------------------------------------------------
// TIptcData

TIptcData::TIptcData() { IptcTagDefs(); }  // built once, as the EXIF table

int TIptcData::AddTag(std::unique_ptr<TTag> tag) {
  if (!tag) return -1;
  const int index = FTags.IndexOfTagID(tag->TagID);
  // Replacing in place keeps IDs unique and the other indexes unchanged, but pointers to the old
  // tag become invalid.
  if (index >= 0) {
    FTags.Replace(index, std::move(tag));
    return index;
  }
  return FTags.Add(std::move(tag));
}

void TIptcData::AddResourceBlock(uint16_t identifier, const std::string& name,
                                 const TBytes& data) {
  FBlocks.push_back(TAdobeImageResourceBlock{identifier, name, data});
}

void TIptcData::GetResourceBlock(int index, uint16_t& identifier, std::string& name,
                                 TBytes& data) const {
  // A negative index becomes a huge one in the cast, so at() throws std::out_of_range for it too.
  const TAdobeImageResourceBlock& b = FBlocks.at(static_cast<size_t>(index));
  identifier = b.Identifier;
  name = b.Name;
  data = b.Data;
}

TTag* TIptcData::FindTagByID(uint32_t tagID) const {
  const int index = FTags.IndexOfTagID(tagID);
  return index >= 0 ? FTags[index] : nullptr;
}

void TIptcData::Clear() {
  // SourceSegments stay, so HasDataToWrite can still return true afterwards.
  FBlocks.clear();
  FTags.Clear();
}

void TIptcData::AppendToMultiStringTag(const TTag& newTag, TTag& existingTag) {
  // A tag that is not repeatable stays unchanged. Several values in newTag arrive joined as one
  // value, cut to the existing tag's limit.
  if (auto* multi = dynamic_cast<TIptcMultiStringTag*>(&existingTag))
    multi->AddString(newTag.GetAsString());
}
