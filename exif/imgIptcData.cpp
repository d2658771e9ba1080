// The IPTC definition table, the IPTC tag classes and the IPTC store.
#include "exif/imgIptcData.h"

#include <algorithm>

#include "exif/imgUtils.h"
#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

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

std::unique_ptr<TTagDefList>& Table() {
  static std::unique_ptr<TTagDefList> table;
  return table;
}

struct TIptcRow {
  uint8_t Record;
  uint8_t Dataset;
  std::string_view Name;
  uint16_t MaxLength;
  TTagClass TagClass;
  std::string_view Description;
  std::string_view LookupTable;
};
}  // namespace

void BuildIptcTagDefs() {
  auto& table = Table();
  if (!table) table = std::make_unique<TTagDefList>();
  table->Clear();
  const TTagClass S = &TIptcStringTag::Class;
  const TTagClass M = &TIptcMultiStringTag::Class;
  const TTagClass D = &TIptcDateTag::Class;
  const TTagClass T = &TIptcTimeTag::Class;
  const TIptcRow rows[] = {
      {1, 90, "CodedCharacterSet", 32, S, "Coded character set", {}},
      {2, 0, "RecordVersion", 1, nullptr, "Record version", {}},
      {2, 3, "ObjectType", 64, S, "Object type reference", {}},
      {2, 4, "ObjectAttr", 68, &TIptcObjectAttrTag::Class, "Object attribute reference", {}},
      {2, 5, "ObjectName", 64, S, "Object name", {}},
      {2, 7, "EditStatus", 64, S, "Edit status", {}},
      {2, 8, "EditorialUpdate", 2, S, "Editorial update", {}},
      {2, 10, "Urgency", 1, &TIptcUrgencyTag::Class, "Urgency",
       "0:reserved,1:most urgent,5:normal,8:least urgent,9:reserved"},
      {2, 12, "SubRef", 236, M, "Subject reference", {}},
      {2, 15, "Category", 3, S, "Category", {}},
      {2, 20, "SuppCategory", 32, M, "Supplemental category", {}},
      {2, 22, "FixtureID", 32, S, "Fixture ID", {}},
      {2, 25, "KeyWords", 64, M, "Keywords", {}},
      {2, 26, "ContentLocCode", 3, M, "Content location code", {}},
      {2, 27, "ContentLocName", 64, M, "Content location name", {}},
      {2, 30, "ReleaseDate", 8, D, "Release date", {}},
      {2, 35, "ReleaseTime", 11, T, "Release time", {}},
      {2, 37, "ExpireDate", 8, S, "Expiration date", {}},
      {2, 38, "ExpireTime", 11, S, "Expiration time", {}},
      {2, 40, "SpecialInstruct", 256, S, "Special instructions", {}},
      {2, 42, "ActionAdvised", 2, S, "Action advised", {}},
      {2, 45, "RefService", 65535, M, "Reference service", {}},
      {2, 47, "RefDate", 65535, M, "Reference date", {}},
      {2, 50, "RefNumber", 65535, M, "Reference number", {}},
      {2, 55, "DateCreated", 8, D, "Date created", {}},
      {2, 60, "TimeCreated", 11, T, "Time created", {}},
      {2, 62, "DigitizeDate", 8, D, "Digital creation date", {}},
      {2, 63, "DigitizeTime", 11, T, "Digital creation time", {}},
      {2, 65, "OriginatingProgram", 32, S, "Originating program", {}},
      {2, 70, "ProgramVersion", 10, S, "Program version", {}},
      {2, 75, "ObjectCycle", 1, S, "Object cycle", "a:morning,p:evening,b:both"},
      {2, 80, "ByLine", 32, M, "ByLine", {}},
      {2, 85, "ByLineTitle", 32, M, "ByLine title", {}},
      {2, 90, "City", 32, S, "City", {}},
      {2, 92, "SubLocation", 32, S, "Sublocation", {}},
      {2, 95, "State", 32, S, "Province/State", {}},
      {2, 100, "LocationCode", 3, S, "Country/primary location code", {}},
      {2, 101, "LocationName", 64, S, "Country/primary location name", {}},
      {2, 103, "TransmissionRef", 32, S, "Original transmission reference", {}},
      {2, 105, "ImageHeadline", 256, S, "Image headline", {}},
      {2, 110, "ImageCredit", 32, S, "Image credit", {}},
      {2, 115, "Source", 32, S, "Source", {}},
      {2, 116, "Copyright", 128, S, "Copyright", {}},
      {2, 118, "Contact", 128, M, "Contact", {}},
      {2, 120, "ImageCaption", 2000, S, "Image caption", {}},
      {2, 122, "ImageCaptionWriter", 32, S, "Image caption writer", {}},
      {2, 130, "ImageType", 2, S, "Image type", {}},
      {2, 131, "Orientation", 1, S, "Orientation", "P:Portrait,L:Landscape,S:Square"},
      {2, 135, "LangID", 3, S, "Language ID", {}},
  };
  for (const TIptcRow& r : rows) {
    const uint32_t id = IptcTagID(r.Record, r.Dataset);
    if (r.TagClass == nullptr)
      table->AddUShortTag(id, r.Name, r.MaxLength, r.Description, r.LookupTable, {},
                          &TIntegerTag::Class);
    else
      table->AddStringTag(id, r.Name, r.MaxLength, r.Description, r.LookupTable, r.TagClass);
    (*table)[table->Count() - 1].Group = tgIPTC;
  }
}

const TTagDefList& IptcTagDefs() {
  if (!Table()) BuildIptcTagDefs();
  return *Table();
}

const TTagDef* FindIptcTagDef(uint32_t tagID) { return IptcTagDefs().FindByID(tagID); }

// ---------------------------------------------------------------------------
// Tag classes

TIptcStringTag::TIptcStringTag(const TTagDef& def, TTagOptions options)
    : TStringTag(def, options), MaxLength(def.Count) {
  Count = 1;
}

void TIptcStringTag::SetStoredText(std::string_view text) {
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
  RawData.clear();
  if (value.empty()) return;
  for (const std::string& part : SplitStr(value, IptcMultiValueSeparator)) AddString(part);
}

void TIptcMultiStringTag::AddString(const std::string& value) {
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
    if (!TryStrToInt(value, v) || v < 0 || v > 9) throw EImgMeta(std::string(kUrgencyError));
  }
  SetStoredText(value);
}

double TIptcDateTag::GetAsDate() const {
  const std::string raw = RawText();
  if (raw.size() < 8) return 0;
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
  SetAsDate(format == "yyyymmdd" ? IptcDateToDate(value) : ScanDateTime(format, value));
}

double TIptcTimeTag::GetAsTime() const {
  const std::string raw = RawText();
  if (raw.size() < 6) return 0;
  return EncodeTime(StrToInt(raw.substr(0, 2)), StrToInt(raw.substr(2, 2)),
                    StrToInt(raw.substr(4, 2)), 0);
}

void TIptcTimeTag::SetAsTime(double time) {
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

TIptcData::TIptcData() { BuildIptcTagDefs(); }

int TIptcData::AddTag(std::unique_ptr<TTag> tag) {
  if (!tag) return -1;
  const int index = FTags.IndexOfTagID(tag->TagID);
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
  FBlocks.clear();
  FTags.Clear();
}

void TIptcData::AppendToMultiStringTag(const TTag& newTag, TTag& existingTag) {
  if (auto* multi = dynamic_cast<TIptcMultiStringTag*>(&existingTag))
    multi->AddString(newTag.GetAsString());
}
