// TExifData: the tag store, the pointer-tag rule of AddTag, look-ups by ID
// and by name, maker-note value tags and the reading brackets.
#include "exif/imgExifData.h"

#include "exif/imgGlobal.h"

namespace {

bool IsRootDirectory(uint32_t tagID) {
  const uint32_t word = tagID >> 16;
  return word == 0x0001 || word == 0x0002;
}

}  // namespace

// The definition table is built once (rebuilding it would give the same
// table, and a rebuild under a reader on another thread would pull it away).
TExifData::TExifData(bool bigEndian) : BigEndian(bigEndian) { ExifTagDefs(); }

TExifData::~TExifData() = default;

// ---------------------------------------------------------------------------
// Adding

int TExifData::AddOrReplaceTag(std::unique_ptr<TTag> tag) {
  return AddOrReplaceTagAtDepth(std::move(tag), 0);
}

int TExifData::AddOrReplaceTagAtDepth(std::unique_ptr<TTag> tag, int depth) {
  if (!tag) return -1;
  const int index = IndexOfTagID(tag->TagID);
  if (index >= 0) {
    TagList.Replace(index, std::move(tag));
    return index;
  }
  return AddTagAtDepth(std::move(tag), depth);
}

int TExifData::AddTag(std::unique_ptr<TTag> tag) { return AddTagAtDepth(std::move(tag), 0); }

// Each missing pointer is added through AddOrReplaceTag, which places that
// pointer's own parent first; `depth` counts the pointers on the way, so a
// definition whose tag number equals its own directory word, or pointers
// that lead to each other in a ring, end in a refusal instead of a loop.
int TExifData::AddTagAtDepth(std::unique_ptr<TTag> tag, int depth) {
  if (!tag) return -1;
  if (IsRootDirectory(tag->TagID)) return TagList.Add(std::move(tag));
  if (FindParentTag(tag.get()) == nullptr) {
    if (depth >= MaxPointerDepth) return -1;
    const uint16_t word = static_cast<uint16_t>(tag->TagID >> 16);
    const TTagDef* pointerDef = FindExifTagDefByTag(word);
    if (pointerDef == nullptr) return -1;
    auto pointer = TTag::CreateWithByteOrder(&TSubIFDTag::Class, *pointerDef, BigEndian);
    if (AddOrReplaceTagAtDepth(std::move(pointer), depth + 1) < 0) return -1;
    // The pointer's tag number is the word by construction, so the parent is
    // there now; checked all the same rather than assumed.
    if (FindParentTag(tag.get()) == nullptr) return -1;
  }
  return TagList.Add(std::move(tag));
}

TTag* TExifData::AddTagFromDef(const TTagDef* def) {
  if (def == nullptr) return nullptr;
  TTagOptions options = GetTagOptions();
  if (BigEndian) options |= toBigEndian;
  const int index = AddTag(TTag::Create(*def, options));
  return index < 0 ? nullptr : TagList[index];
}

// ---------------------------------------------------------------------------
// Look-ups

TTag* TExifData::GetTagByID(uint32_t tagID) {
  if (TTag* tag = FindTagByID(tagID)) return tag;
  return AddTagFromDef(FindExifTagDef(tagID));
}

TTag* TExifData::GetTagByName(std::string_view name) {
  if (TTag* tag = FindTagByName(name)) return tag;
  const TTagDef* def = FindExifTagDefByName(name);
  if (def == nullptr) return nullptr;
  // A second name of an ID already in the store ("ImageLength" beside
  // "ImageHeight"), or a name the store's group rule does not see (".Make"),
  // gives the tag that is there: two tags of one ID would be two entries of
  // one tag in the written directory.
  if (TTag* tag = FindTagByID(def->TagID)) return tag;
  return AddTagFromDef(def);
}

TTag* TExifData::FindTagByID(uint32_t tagID) const {
  const int index = IndexOfTagID(tagID);
  return index < 0 ? nullptr : TagList[index];
}

TTag* TExifData::FindTagByName(std::string_view name) const {
  const int index = IndexOfTagName(name);
  return index < 0 ? nullptr : TagList[index];
}

int TExifData::IndexOfTagID(uint32_t tagID) const { return TagList.IndexOfTagID(tagID); }

int TExifData::IndexOfTagName(std::string_view name) const {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    for (int i = 0; i < TagList.Count(); ++i)
      if (SameTextAscii(TagList[i]->Name, name)) return i;
    return -1;
  }
  const std::string_view groupPart = name.substr(0, dot);
  const std::string_view tagPart = name.substr(dot + 1);
  for (int g = 0; g < TagGroupCount; ++g) {
    const auto group = static_cast<TTagGroup>(g);
    if (!TagGroupHasName(group, groupPart)) continue;
    for (int i = 0; i < TagList.Count(); ++i) {
      const TTag* tag = TagList[i];
      if (tag->Group == group && SameTextAscii(tag->Name, tagPart)) return i;
    }
  }
  return -1;
}

TTag* TExifData::FindParentTag(const TTag* tag) const {
  if (tag == nullptr) return nullptr;
  const int index = TagList.IndexOfParent(tag->TagID);
  return index < 0 ? nullptr : TagList[index];
}

TTag* TExifData::GetTagByIndex(int index) const {
  if (index < 0 || index >= TagList.Count()) return nullptr;
  return TagList[index];
}

TTagOptions TExifData::GetTagOptions() const {
  TTagOptions options = 0;
  if (Options & edoDecodeValue) options |= toDecodeValue;
  if (Options & edoTruncateLongValues) options |= toTruncateLongValues;
  if (Options & edoBinaryAsASCII) options |= toBinaryAsASCII;
  return options;
}

// ---------------------------------------------------------------------------
// Maker-note value tags (the constructors add toReadOnly and toVolatile)

int TExifData::AddMakerNoteIntegerTag(int32_t index, uint32_t tagID, std::string_view name,
                                      int32_t value, std::string_view lookupTable,
                                      std::string_view formatString, uint8_t tagType) {
  return TagList.Add(std::make_unique<TMakerNoteIntegerTag>(
      tagID, index, name, value, lookupTable, formatString, tagType, GetTagOptions()));
}

int TExifData::AddMakerNoteFloatTag(int32_t index, uint32_t tagID, std::string_view name,
                                    double value, std::string_view formatString,
                                    uint8_t tagType) {
  return TagList.Add(std::make_unique<TMakerNoteFloatTag>(tagID, index, name, value,
                                                          formatString, tagType, GetTagOptions()));
}

int TExifData::AddMakerNoteStringTag(int32_t index, uint32_t tagID, std::string_view name,
                                     const uint8_t* bytes, size_t byteCount, int32_t count,
                                     std::string_view lookupTable) {
  return TagList.Add(std::make_unique<TMakerNoteStringTag>(tagID, index, name, bytes, byteCount,
                                                           count, lookupTable, GetTagOptions()));
}

// ---------------------------------------------------------------------------
// Reading brackets

void TExifData::BeginReading() {
  if (++ReadNesting == 1 && OnBeginReading) OnBeginReading();
}

void TExifData::EndReading() {
  if (ReadNesting <= 0) return;  // an end without a begin changes nothing
  if (--ReadNesting == 0) {
    FixFocalLengthTags();
    if (OnEndReading) OnEndReading();
  }
}
