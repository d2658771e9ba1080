// Reading and writing the Photoshop APP13 segment and its IPTC datasets.
#include "exif/imgIptcReadWrite.h"

#include <md5.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "exif/imgIptcData.h"
#include "exif/imgTags.h"
#include "platform/RuntimeText.h"

namespace {
constexpr std::string_view kUrgencyError =
    "Tag \"Urgency\" can only contain one numeric character 0..9";

uint32_t BE16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t BE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void PutBE16(TBytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void PutBE32(TBytes& out, uint32_t v) {
  PutBE16(out, v >> 16);
  PutBE16(out, v & 0xFFFF);
}
void Append(TBytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
void Append(TBytes& out, const TBytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// A dataset the definition table does not know, kept as raw bytes.
std::unique_ptr<TTag> RawDatasetTag(uint32_t record, uint32_t dataset) {
  TTagDef def;
  def.TagID = IptcTagID(record, dataset);
  def.Group = tgIPTC;
  def.Name = "IPTC_" + IntToStr(record) + "_" + IntToStr(dataset);
  def.Description = "IPTC dataset " + IntToStr(record) + ":" + IntToStr(dataset);
  def.TagType = 7;
  def.TagClass = &TBinaryTag::Class;
  return TTag::CreateWithByteOrder(def, true);
}

bool AllZero(const uint8_t* p, size_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}
}  // namespace

// ---------------------------------------------------------------------------
// Reading

void TIPTCReader::ReadFromStream(TImgStream& stream, TImgFormat format) {
  ImgFormat = format;
  TBytes segment(static_cast<size_t>(stream.Remaining()), 0);
  if (!segment.empty()) stream.Read(segment.data(), static_cast<int64_t>(segment.size()));
  if (ImgInfo->IptcData == nullptr) ImgInfo->CreateIptcData();
  TIptcData& data = *ImgInfo->IptcData;
  // Other APP13 segments (Adobe_CM and the like) hold no IPTC and are not
  // carried over into copies.
  if (segment.size() < IptcSignature.size() ||
      std::memcmp(segment.data(), IptcSignature.data(), IptcSignature.size()) != 0) {
    if (segment.size() >= 9 && std::memcmp(segment.data(), "Photoshop", 9) == 0)
      AddWarning(std::string(rsIptcNoSignature));
    return;
  }
  // Photoshop spreads large resource data over several segments: a block
  // cut at the end of one segment runs on in the next one's payload.
  TBytes blocks = std::move(data.PendingBlock);
  data.PendingBlock.clear();
  if (!blocks.empty()) {
    std::vector<std::string>& warnings = ImgInfo->Warnings;
    const auto cut = std::find(warnings.begin(), warnings.end(), data.PendingWarning);
    if (cut != warnings.end()) warnings.erase(cut);
  }
  blocks.insert(blocks.end(), segment.begin() + static_cast<ptrdiff_t>(IptcSignature.size()),
                segment.end());
  data.SourceSegments.push_back(std::move(segment));
  ReadBlocks(blocks);
}

void TIPTCReader::ReadBlocks(const TBytes& bytes) {
  TIptcData& data = *ImgInfo->IptcData;
  const size_t size = bytes.size();
  const uint8_t* p = bytes.data();
  size_t pos = 0;
  // The block from `blockStart` on ends past these bytes: it is kept for the
  // next segment, with a warning that stays when none follows.
  auto cut = [&](size_t blockStart, const std::string& warning) {
    data.PendingBlock.assign(p + blockStart, p + size);
    data.PendingWarning = warning;
    AddWarning(warning);
  };
  while (pos < size) {
    const size_t blockStart = pos;
    if (size - pos < 4) {
      // Zero padding at the end of the segment is no fault.
      if (AllZero(p + pos, size - pos)) return;
      if (std::memcmp(p + pos, IptcResourceSignature.data(), size - pos) == 0)
        cut(blockStart, std::string(rsIptcIncorrectFileStructure));
      else
        AddWarning(std::string(rsIptcIncorrectFileStructure));
      return;
    }
    if (std::memcmp(p + pos, IptcResourceSignature.data(), 4) != 0) {
      if (!AllZero(p + pos, size - pos)) AddWarning(std::string(rsIptcIncorrectFileStructure));
      return;
    }
    pos += 4;
    if (size - pos < 3) {
      cut(blockStart, std::string(rsIptcIncorrectFileStructure));
      return;
    }
    const uint16_t identifier = static_cast<uint16_t>(BE16(p + pos));
    pos += 2;
    // Name: a length byte and the characters, padded to an even size.
    const size_t nameLength = p[pos];
    size_t nameField = 1 + nameLength;
    if (nameField % 2 != 0) ++nameField;
    if (size - pos < nameField + 4) {
      cut(blockStart, Format(rsIptcBlockTruncated, {int64_t{identifier}}));
      return;
    }
    std::string name(reinterpret_cast<const char*>(p + pos + 1), nameLength);
    if (!name.empty() && name.back() == '\0') name.pop_back();
    pos += nameField;
    const uint64_t dataSize = BE32(p + pos);
    pos += 4;
    if (dataSize > size - pos) {
      cut(blockStart, Format(rsIptcBlockTruncated, {int64_t{identifier}}));
      return;
    }
    const uint8_t* blockData = p + pos;
    pos += static_cast<size_t>(dataSize);
    // Data of odd size are followed by a pad byte (some writers leave it out).
    if (dataSize % 2 != 0 && pos < size && p[pos] == 0) ++pos;
    if (identifier == IptcResourceID) {
      data.AddResourceBlock(identifier, name, {});
      ReadDatasets(blockData, static_cast<size_t>(dataSize));
    } else {
      data.AddResourceBlock(identifier, name,
                            TBytes(blockData, blockData + static_cast<size_t>(dataSize)));
    }
  }
}

void TIPTCReader::ReadIptcData(const uint8_t* bytes, size_t size) {
  if (ImgInfo->IptcData == nullptr) ImgInfo->CreateIptcData();
  ImgInfo->IptcData->ClearTags();
  ReadDatasets(bytes, size);
}

void TIPTCReader::ReadDatasets(const uint8_t* bytes, size_t size) {
  TIptcData& data = *ImgInfo->IptcData;
  // The list index of each tag ID: a block may hold many datasets.
  std::unordered_map<uint32_t, int> indexOf;
  for (int i = 0; i < data.GetTagCount(); ++i) indexOf.emplace(data.GetTagByIndex(i)->TagID, i);
  // The raw texts of the repeatable tags, taken over from their tags and
  // given back at the end: a dataset may repeat many times, in many blocks.
  std::unordered_map<uint32_t, TBytes> values;
  auto append = [&](uint32_t id, TIptcMultiStringTag& tag, std::string_view value) {
    const auto [entry, first] = values.try_emplace(id);
    TBytes& raw = entry->second;
    if (first) {
      raw.swap(tag.RawData);
      raw.erase(std::find(raw.begin(), raw.end(), uint8_t{0}), raw.end());
    }
    if (!raw.empty()) raw.push_back(static_cast<uint8_t>(IptcValueSeparator));
    raw.insert(raw.end(), value.begin(), value.end());
  };
  bool utf8 = false;
  size_t pos = 0;
  while (pos < size) {
    if (bytes[pos] != 0x1C) {
      // Zero padding behind the last dataset is no fault.
      if (!AllZero(bytes + pos, size - pos)) AddWarning(std::string(rsIptcNoValidFile));
      break;
    }
    if (size - pos < 5) {
      AddWarning(std::string(rsIptcIncorrectFileStructure));
      break;
    }
    const uint32_t record = bytes[pos + 1];
    const uint32_t dataset = bytes[pos + 2];
    uint64_t length = BE16(bytes + pos + 3);
    pos += 5;
    if (length & 0x8000) {
      const uint64_t fieldLength = length & 0x7FFF;
      if (fieldLength != 2 && fieldLength != 4) {
        AddWarning(Format(rsIptcExtendedDataSize, {static_cast<int64_t>(fieldLength)}));
        break;
      }
      if (size - pos < fieldLength) {
        AddWarning(Format(rsIptcDatasetTruncated, {int64_t{record}, int64_t{dataset}}));
        break;
      }
      length = fieldLength == 2 ? BE16(bytes + pos) : BE32(bytes + pos);
      pos += static_cast<size_t>(fieldLength);
    }
    if (length > size - pos) {
      AddWarning(Format(rsIptcDatasetTruncated, {int64_t{record}, int64_t{dataset}}));
      break;
    }
    const uint8_t* value = bytes + pos;
    const size_t n = static_cast<size_t>(length);
    pos += n;

    const uint32_t id = IptcTagID(record, dataset);
    const TTagDef* def =
        (record == 1 || record == 2 || record == 8) ? FindIptcTagDef(id) : nullptr;
    std::unique_ptr<TTag> tag;
    if (def == nullptr) {
      tag = RawDatasetTag(record, dataset);
      tag->SetRawData(value, n);
      tag->Count = static_cast<int32_t>(n);
    } else {
      tag = TTag::CreateWithByteOrder(*def, true);
      if (def->TagType == 2) {
        // The text as stored, up to a terminating zero, in UTF-8.
        std::string text(reinterpret_cast<const char*>(value), n);
        const size_t zero = text.find('\0');
        if (zero != std::string::npos) text.resize(zero);
        if (id == IptcTagID(1, 90)) utf8 = text == IptcUtf8CharacterSet;
        if (!IsValidUtf8(text)) text = utf8 ? SanitizeUtf8(text) : AnsiToUtf8(text);
        if (auto* multi = dynamic_cast<TIptcMultiStringTag*>(tag.get())) {
          const auto present = indexOf.find(id);
          if (present != indexOf.end()) {
            if (auto* presentMulti =
                    dynamic_cast<TIptcMultiStringTag*>(data.GetTagByIndex(present->second))) {
              append(id, *presentMulti, text);
              continue;
            }
          }
          append(id, *multi, text);
        } else if (auto* urgency = dynamic_cast<TIptcUrgencyTag*>(tag.get())) {
          try {
            urgency->SetAsString(text);
          } catch (const EImgMeta&) {
            urgency->SetStoredText(text);
            AddWarning(std::string(kUrgencyError));
          }
        } else if (auto* str = dynamic_cast<TIptcStringTag*>(tag.get())) {
          str->SetStoredText(text);  // dates and times too, as stored
        } else {
          tag->SetAsString(text);
        }
      } else if (def->TagType == 3) {
        if (n >= 2) tag->SetAsInteger(static_cast<int32_t>(BE16(value)));
      } else {
        AddWarning(Format(rsIptcUnsupportedType, {def->Name}));
      }
    }
    // A tag of an ID already read replaces that tag at its index.
    const auto [at, added] = indexOf.emplace(id, data.GetTagCount());
    if (added)
      data.AppendTag(std::move(tag));
    else
      data.ReplaceTag(at->second, std::move(tag));
  }
  for (auto& [id, raw] : values) {
    TTag& tag = *data.GetTagByIndex(indexOf.at(id));
    if (!raw.empty()) raw.push_back(0);  // a text tag's raw data end with a zero
    tag.Count = static_cast<int32_t>(raw.size());
    tag.RawData = std::move(raw);
  }
}

// ---------------------------------------------------------------------------
// Writing

namespace {
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The texts a text tag writes, one per dataset.
std::vector<std::string> DatasetTexts(const TTag& tag) {
  if (const auto* multi = dynamic_cast<const TIptcMultiStringTag*>(&tag)) return multi->Values();
  if (const auto* str = dynamic_cast<const TIptcStringTag*>(&tag)) return {str->StoredText()};
  return {tag.GetAsString()};
}

void PutDatasetHeader(TBytes& out, uint32_t tagID, size_t length) {
  out.push_back(0x1C);
  out.push_back(static_cast<uint8_t>(tagID >> 8));
  out.push_back(static_cast<uint8_t>(tagID));
  if (length < 0x8000) {
    PutBE16(out, static_cast<uint32_t>(length));
  } else if (length <= 0xFFFF) {
    PutBE16(out, 0x8002);
    PutBE16(out, static_cast<uint32_t>(length));
  } else {
    PutBE16(out, 0x8004);
    PutBE32(out, static_cast<uint32_t>(length));
  }
}
}  // namespace

void TIPTCWriter::WriteIptcTag(TBytes& out, const TTag& tag, bool utf8) {
  switch (tag.TagType) {
    case 2: {
      if (tag.TagID == IptcTagID(1, 90) && utf8) return;  // written first by the block
      for (const std::string& text : DatasetTexts(tag)) {
        PutDatasetHeader(out, tag.TagID, text.size());
        Append(out, text);
      }
      break;
    }
    case 3: {
      if (!tag.HasData()) return;  // no value, no dataset
      PutDatasetHeader(out, tag.TagID, 2);
      PutBE16(out, static_cast<uint32_t>(tag.GetAsInteger()) & 0xFFFF);
      break;
    }
    case 7:
      PutDatasetHeader(out, tag.TagID, tag.RawData.size());
      Append(out, tag.RawData);
      break;
    default: Error(Format(rsIptcUnsupportedType, {tag.Name}));
  }
}

TBytes TIPTCWriter::BuildIptcBlock(const TIptcData& data) {
  std::vector<const TTag*> tags;
  bool utf8 = false;
  for (int i = 0; i < data.GetTagCount(); ++i) {
    const TTag* tag = data.GetTagByIndex(i);
    if (tag == nullptr || tag->IsVolatile()) continue;
    tags.push_back(tag);
    if (tag->TagType == 2 && tag->TagID != IptcTagID(1, 90))
      for (const std::string& text : DatasetTexts(*tag)) utf8 = utf8 || !IsAscii(text);
  }
  // Record 1 before record 2 and so on; the list order within a record.
  std::stable_sort(tags.begin(), tags.end(), [](const TTag* a, const TTag* b) {
    return ((a->TagID >> 8) & 0xFF) < ((b->TagID >> 8) & 0xFF);
  });
  TBytes out;
  if (utf8) {
    PutDatasetHeader(out, IptcTagID(1, 90), IptcUtf8CharacterSet.size());
    Append(out, IptcUtf8CharacterSet);
  }
  for (const TTag* tag : tags) WriteIptcTag(out, *tag, utf8);
  return out;
}

void TIPTCWriter::WriteResourceHeader(TBytes& out, uint16_t identifier, const std::string& name) {
  Append(out, IptcResourceSignature);
  PutBE16(out, identifier);
  std::string n = name;
  if (n.size() > 255) {
    AddWarning(Format(rsIptcResourceNameTooLong, {name}));
    n.resize(255);
  }
  out.push_back(static_cast<uint8_t>(n.size()));
  Append(out, n);
  if ((1 + n.size()) % 2 != 0) out.push_back(0);  // uncounted pad to an even size
}

TBytes TIPTCWriter::BuildPayload(const TIptcData& data) {
  TBytes out;
  Append(out, IptcSignature);
  const bool hasTags = data.GetTagCount() > 0;
  const TBytes iptc = hasTags ? BuildIptcBlock(data) : TBytes{};
  std::vector<TAdobeImageResourceBlock> blocks;
  for (int i = 0; i < data.GetResourceBlockCount(); ++i) blocks.push_back(data.ResourceBlock(i));
  const bool hasIptcBlock =
      std::any_of(blocks.begin(), blocks.end(),
                  [](const TAdobeImageResourceBlock& b) { return b.Identifier == IptcResourceID; });
  if (hasTags && !hasIptcBlock) blocks.push_back(TAdobeImageResourceBlock{IptcResourceID, {}, {}});
  bool iptcWritten = false;
  for (const TAdobeImageResourceBlock& block : blocks) {
    TBytes content;
    if (block.Identifier == IptcResourceID) {
      if (!hasTags || iptcWritten) continue;
      iptcWritten = true;
      content = iptc;
    } else if (block.Identifier == IptcDigestResourceID) {
      // The digest of the IPTC block, made again; without IPTC data it goes.
      if (!hasTags) continue;
      MD5_CTX ctx;
      MD5Init(&ctx);
      MD5Update(&ctx, iptc.data(), iptc.size());
      uint8_t digest[16];
      MD5Final(digest, &ctx);
      content.assign(digest, digest + 16);
    } else {
      content = block.Data;
    }
    WriteResourceHeader(out, block.Identifier, block.Name);
    PutBE32(out, static_cast<uint32_t>(content.size()));
    Append(out, content);
    if (content.size() % 2 != 0) out.push_back(0);  // uncounted pad
  }
  return out;
}

void TIPTCWriter::WriteToStream(TImgStream& stream, TImgFormat format) {
  ImgFormat = format;
  if (format != ifJpeg) Error(std::string(rsIptcImageFormatNotSupported));
  const TIptcData* data = ImgInfo->IptcData.get();
  if (data == nullptr) return;
  TBytes payload = BuildPayload(*data);
  auto write = [&](const TBytes& segment) {
    SegmentStart = stream.Position();
    static constexpr uint8_t kHeader[4] = {0xFF, 0xED, 0x00, 0x00};
    stream.Write(kHeader, 4);
    stream.Write(segment.data(), static_cast<int64_t>(segment.size()));
    UpdateSegmentSize(stream, SegmentStart);
  };
  if (!data->SourceSegments.empty()) {
    // The data as the source's segments give them, read again here so that
    // a load costs no payload of its own.
    TImgInfo source;
    TIPTCReader reader(source);
    for (const TBytes& segment : data->SourceSegments) {
      TImgMemoryStream s(segment);
      reader.ReadFromStream(s, ifJpeg);
    }
    if (payload == BuildPayload(*source.IptcData)) {
      for (const TBytes& segment : data->SourceSegments) write(segment);
      return;
    }
  }
  if (payload.size() <= IptcSignature.size()) return;  // nothing left to write
  write(payload);
}
