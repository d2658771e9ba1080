#pragma once
// IPTC records of a photo: the table of the IPTC dataset definitions, the
// store of one photo's IPTC tags together with the other Photoshop
// image-resource blocks of its APP13 segment, and the IPTC tag classes.
//
// A dataset record:number has the tag ID $83BB0000 + record * 256 + number
// ($83BB is the TIFF tag of an IPTC block). Texts are kept in UTF-8.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exif/imgTags.h"

inline constexpr uint32_t IptcTagBase = 0x83BB0000;
inline constexpr uint16_t IptcResourceID = 0x0404;        // the IPTC block
inline constexpr uint16_t IptcDigestResourceID = 0x0425;  // MD5 of the IPTC block
// Separates the values of a repeatable dataset in the raw text of its tag.
inline constexpr char IptcValueSeparator = '\x01';

inline constexpr uint32_t IptcTagID(uint32_t record, uint32_t dataset) {
  return IptcTagBase + ((record & 0xFF) << 8) + (dataset & 0xFF);
}

// Creates the table when absent, empties it and adds the definitions in
// their fixed order. One thread only; definitions looked up before a
// rebuild must not be kept.
void BuildIptcTagDefs();
const TTagDefList& IptcTagDefs();
const TTagDef* FindIptcTagDef(uint32_t tagID);

// ---------------------------------------------------------------------------
// Tag classes

class TIptcStringTag : public TStringTag {
 public:
  static const TTagClassInfo Class;
  TIptcStringTag(const TTagDef& def, TTagOptions options);
  // The stored text without its terminating zero.
  std::string StoredText() const { return RawText(); }
  // Stores the text as it is (no conversion, no check).
  void SetStoredText(std::string_view text);

  int32_t MaxLength = 0;  // limits only the values AddString adds
};

class TIptcMultiStringTag : public TIptcStringTag {
 public:
  static const TTagClassInfo Class;
  using TIptcStringTag::TIptcStringTag;
  // The values joined by ", ".
  std::string GetAsString() const override;
  // Splits at ", " and adds every part with AddString.
  void SetAsString(const std::string& value) override;
  // Adds one value, cut to the maximum length.
  virtual void AddString(const std::string& value);
  // Adds one value as it is, of any length (reading).
  void AppendValue(std::string_view value);
  // The single values.
  std::vector<std::string> Values() const;
};

class TIptcObjectAttrTag : public TIptcMultiStringTag {
 public:
  static const TTagClassInfo Class;
  using TIptcMultiStringTag::TIptcMultiStringTag;
  void AddString(const std::string& value) override;
};

class TIptcUrgencyTag : public TIptcStringTag {
 public:
  static const TTagClassInfo Class;
  using TIptcStringTag::TIptcStringTag;
  // Empty, or one digit 0..9; else EImgMeta.
  void SetAsString(const std::string& value) override;
};

class TIptcDateTag : public TIptcStringTag {
 public:
  static const TTagClassInfo Class;
  using TIptcStringTag::TIptcStringTag;
  // "yyyymmdd" as a day count; a shorter text gives 0. EConvertError for
  // non-digits or an impossible date.
  double GetAsDate() const;
  void SetAsDate(double date);
  std::string GetFormat() const;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
};

class TIptcTimeTag : public TIptcStringTag {
 public:
  static const TTagClassInfo Class;
  using TIptcStringTag::TIptcStringTag;
  // "hhnnss..." as a time of day; a shorter text gives 0.
  double GetAsTime() const;
  // "hhnnss" and the local zone ("+0100").
  void SetAsTime(double time);
  std::string GetFormat() const;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
};

// ---------------------------------------------------------------------------
// The store

// One Photoshop image-resource block kept for rewriting. The IPTC block
// ($0404) keeps no data: it is built from the tags.
struct TAdobeImageResourceBlock {
  uint16_t Identifier = 0;
  std::string Name;
  TBytes Data;
};

class TIptcData {
 public:
  TIptcData();
  TIptcData(const TIptcData&) = delete;
  TIptcData& operator=(const TIptcData&) = delete;

  // Takes the tag; replaces a tag of the same ID at its index. -1 for none.
  int AddTag(std::unique_ptr<TTag> tag);
  void AddResourceBlock(uint16_t identifier, const std::string& name, const TBytes& data);
  void GetResourceBlock(int index, uint16_t& identifier, std::string& name, TBytes& data) const;
  int GetResourceBlockCount() const { return static_cast<int>(FBlocks.size()); }
  const TAdobeImageResourceBlock& ResourceBlock(int index) const {
    return FBlocks[static_cast<size_t>(index)];
  }

  TTag* FindTagByID(uint32_t tagID) const;
  int IndexOfTagID(uint32_t tagID) const { return FTags.IndexOfTagID(tagID); }
  TTag* GetTagByIndex(int index) const { return FTags[index]; }
  int GetTagCount() const { return FTags.Count(); }
  void DeleteTag(int index) { FTags.Delete(index); }
  void ClearTags() { FTags.Clear(); }
  void Clear();
  // Adds the new tag's text as one more value of an existing repeatable tag.
  void AppendToMultiStringTag(const TTag& newTag, TTag& existingTag);

  // Takes the tag at that index, freeing the one there.
  void ReplaceTag(int index, std::unique_ptr<TTag> tag) { FTags.Replace(index, std::move(tag)); }
  // Appends the tag, whose ID no tag of the list has; its index.
  int AppendTag(std::unique_ptr<TTag> tag) { return FTags.Add(std::move(tag)); }

  // Something to write into a copy: tags, kept blocks or kept segments.
  bool HasDataToWrite() const {
    return GetTagCount() > 0 || !FBlocks.empty() || !SourceSegments.empty();
  }

  // The Photoshop APP13 payloads as read (behind their length fields), in
  // their order: a copy whose data still give the payload that these
  // segments read afresh give gets them unchanged.
  std::vector<TBytes> SourceSegments;
  // While reading: the start of a resource block that runs on into the next
  // Photoshop segment, and the warning its cut gave (withdrawn when the
  // next segment holds the rest).
  TBytes PendingBlock;
  std::string PendingWarning;

 private:
  TTagList FTags;
  std::vector<TAdobeImageResourceBlock> FBlocks;
};
