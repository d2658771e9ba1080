// Tag definitions, definition lists and tag lists.
#include "exif/imgExifSpecialTags.h"
#include "exif/imgTags.h"
#include "exif/imgstrconsts.h"

// The callers treat nullptr differently: AddTag raises, while TTag::Create falls back to the plain
// TTag class.
TTagClass DefaultTagClass(uint32_t tagType) {
  switch (tagType) {
    case ttUInt8:
    case ttUInt16:
    case ttUInt32:
    case ttSInt8:
    case ttSInt16:
    case ttSInt32: return &TIntegerTag::Class;
    case ttString: return &TStringTag::Class;
    case ttURational:
    case ttSRational: return &TFloatTag::Class;
    case ttUndefined: return &TBinaryTag::Class;
    case ttIFD: return &TSubIFDTag::Class;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// TTagDefList

void TTagDefList::AddTag(uint32_t tagID, std::string_view name, uint8_t tagType, uint16_t count,
                         std::string_view description, std::string_view lookupTable,
                         std::string_view formatString, TTagClass tagClass, uint8_t options) {
  // The type is checked just when no class is given; an explicit class admits a type that has no
  // default. Raising before anything is allocated leaves the list unchanged.
  if (tagClass == nullptr) {
    tagClass = DefaultTagClass(tagType);
    if (tagClass == nullptr) throw EImgMeta(std::string(rsTagTypeNotSupported));
  }
  auto def = std::make_unique<TTagDef>();
  def->TagID = tagID;
  // The group is resolved against the definitions added so far and stored, so a pointer tag must
  // be added before the tags of its directory. For $014A0100 the word $014A is looked up: if
  // $0001014A is already listed, the group is tgExifPrimary, otherwise it stays tgUnknown even
  // when the parent is added later.
  def->Group = GetTagGroup(tagID);
  def->TagType = tagType;
  def->Count = count;
  def->Name = name;
  def->Description = description;
  def->LookupTable = lookupTable;
  def->FormatString = formatString;
  def->Options = options;
  def->TagClass = tagClass;
  FItems.push_back(std::move(def));
}

// Generates the adders that share one parameter list and differ just in the TIFF type. The string
// and sub-directory adders take fewer parameters and are written out below.
#define VELTRANO_ADD_TYPED(NAME, TYPE)                                                          \
  void TTagDefList::NAME(uint32_t tagID, std::string_view name, uint16_t count,                \
                         std::string_view description, std::string_view lookupTable,           \
                         std::string_view formatString, TTagClass tagClass, uint8_t options) { \
    AddTag(tagID, name, TYPE, count, description, lookupTable, formatString, tagClass, options); \
  }
VELTRANO_ADD_TYPED(AddByteTag, ttUInt8)
VELTRANO_ADD_TYPED(AddUShortTag, ttUInt16)
VELTRANO_ADD_TYPED(AddULongTag, ttUInt32)
VELTRANO_ADD_TYPED(AddURationalTag, ttURational)
VELTRANO_ADD_TYPED(AddBinaryTag, ttUndefined)
VELTRANO_ADD_TYPED(AddSShortTag, ttSInt16)
VELTRANO_ADD_TYPED(AddSLongTag, ttSInt32)
VELTRANO_ADD_TYPED(AddSRationalTag, ttSRational)
#undef VELTRANO_ADD_TYPED

void TTagDefList::AddStringTag(uint32_t tagID, std::string_view name, uint16_t count,
                               std::string_view description, std::string_view lookupTable,
                               TTagClass tagClass, uint8_t options) {
  // The empty braces fill the format place, so that the class and options reach their own
  // parameters of AddTag.
  AddTag(tagID, name, ttString, count, description, lookupTable, {}, tagClass, options);
}

void TTagDefList::AddSubIFDTag(uint32_t tagID, std::string_view name, std::string_view description,
                               TTagClass tagClass, uint8_t options) {
  AddTag(tagID, name, ttIFD, 1, description, {}, {}, tagClass, options);
}

// AddTag accepts duplicate IDs, and a later duplicate stays hidden behind the first. The pointer
// survives further additions, since each definition has its own allocation, but not Delete or
// Clear of that definition.
const TTagDef* TTagDefList::FindByID(uint32_t tagID) const {
  for (const auto& def : FItems)
    if (def->TagID == tagID) return def.get();
  return nullptr;
}

// The directory is ignored: $00010100 and $00020100 both match $0100, and the one added first
// wins.
const TTagDef* TTagDefList::FindByTag(uint16_t tagNumber) const {
  for (const auto& def : FItems)
    if ((def->TagID & 0xFFFF) == tagNumber) return def.get();
  return nullptr;
}

const TTagDef* TTagDefList::FindByName(std::string_view name) const {
  std::string_view group;
  // The split is at the first dot. ".Make" leaves the group empty, which matches in any group,
  // just like "Make".
  const size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    group = name.substr(0, dot);
    name = name.substr(dot + 1);
  }
  for (const auto& def : FItems) {
    if (!SameTextAscii(def->Name, name)) continue;
    // A name found in the wrong group does not end the search, as the same name may follow in
    // another directory.
    if (group.empty() || TagGroupHasName(def->Group, group)) return def.get();
  }
  return nullptr;
}

int TTagDefList::IndexOfParent(uint32_t tagID) const {
  const uint32_t word = tagID >> 16;
  for (size_t i = 0; i < FItems.size(); ++i)
    if ((FItems[i]->TagID & 0xFFFF) == word) return static_cast<int>(i);
  return -1;
}

TTagGroup TTagDefList::GetTagGroup(uint32_t tagID) const {
  // Each step replaces the ID by its parent's full ID, whose own directory word is examined next.
  // A definition such as $12341234 is its own parent; the depth limit ends that walk with
  // tgUnknown.
  return ResolveTagGroup(tagID, [this](uint32_t id, uint32_t& parent) {
    const int index = IndexOfParent(id);
    if (index < 0) return false;
    parent = FItems[static_cast<size_t>(index)]->TagID;
    return true;
  });
}

// ---------------------------------------------------------------------------
// TTagList

TTagList::~TTagList() = default;

int TTagList::IndexOfTagID(uint32_t tagID) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->TagID == tagID) return static_cast<int>(i);
  return -1;
}

int TTagList::IndexOfParent(uint32_t tagID) const {
  const uint32_t word = tagID >> 16;
  for (size_t i = 0; i < FItems.size(); ++i)
    if ((FItems[i]->TagID & 0xFFFF) == word) return static_cast<int>(i);
  return -1;
}

// Walks the tags present in this list, not the definitions, so the result can change when a
// pointer tag is added or deleted.
TTagGroup TTagList::GetTagGroup(uint32_t tagID) const {
  return ResolveTagGroup(tagID, [this](uint32_t id, uint32_t& parent) {
    const int index = IndexOfParent(id);
    if (index < 0) return false;
    parent = FItems[static_cast<size_t>(index)]->TagID;
    return true;
  });
}

// Takes ownership. The tag must not be null, because the searches above dereference every item;
// its Group is left as it is.
int TTagList::Add(std::unique_ptr<TTag> tag) {
  FItems.push_back(std::move(tag));
  return static_cast<int>(FItems.size()) - 1;
}

// The index may run from 0 to Count(), where Count() appends. Tags from the index on move up by
// one, so indexes kept by callers shift.
void TTagList::Insert(int index, std::unique_ptr<TTag> tag) {
  FItems.insert(FItems.begin() + index, std::move(tag));
}

void TTagList::Replace(int index, std::unique_ptr<TTag> tag) {
  // The index must exist. The assignment destroys the old tag, so pointers to it obtained from
  // operator[] become invalid.
  FItems[static_cast<size_t>(index)] = std::move(tag);
}

// Destroys the tag and moves the later ones down by one; a loop that deletes while it counts
// upwards would skip the next tag.
void TTagList::Delete(int index) { FItems.erase(FItems.begin() + index); }

void TTagList::Clear() { FItems.clear(); }
