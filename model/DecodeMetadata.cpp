// Decoders of the metadata boxes: the handler of a meta box, ilst items
// (named or key-indexed), the children of udta and the Xtra box; then the
// time and location sources taken from them and the choice of the file's
// location.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "model/AtomDecoders.h"
#include "model/StreamTexts.h"
#include "model/DecodeSupport.h"
#include "model/ModelHost.h"
#include "model/MediaFile.h"
#include "model/VideoTime.h"
#include "platform/RuntimeText.h"

namespace {

bool ContainsNoCase(std::string_view text, std::string_view part) {
  return LowerCase(text).find(LowerCase(part)) != std::string::npos;
}

std::string LastPathPart(const std::string& path) {
  const size_t p = path.rfind('\\');
  return p == std::string::npos ? path : path.substr(p + 1);
}

// The key entry of a key-indexed item: found by the item's path with "ilst"
// turned into "keys" (the item carries its key number as its type).
void FindIlstKeyname(TMP4File& file, const TAtom& item, TMetaData& data, uint32_t keyIndex) {
  const std::string keyPath = ReplaceAll(item.FullPath, "ilst", "keys");
  if (LastPathPart(keyPath) != UIntToStr(keyIndex))
    ModelHost().MessageBox("Error in META_FindIlstKeyname to find matching name with key");
  const int64_t entryIndex = file.FindAtomByPath(keyPath);
  if (entryIndex < 0) return;
  const TAtom& entry = file.Atoms[static_cast<size_t>(entryIndex)];
  TAtomFields f(file, entry, "keys");
  const uint32_t size = f.U32("key entry size");
  const std::string ns = f.Bytes(4, "key namespace");
  if (!f.Ok()) return;
  if (size < 8) {
    f.Overrun("key entry size");
    return;
  }
  const std::string key = f.Bytes(size - 8, "key text");
  if (!f.Ok()) return;
  data.Namespace = ns;
  data.Key = key;
}

}  // namespace

void MarkDuplicateKeys(TMetaItemList& list) {
  // From the last item back: an item whose key a later one has is repeated.
  std::unordered_set<std::string_view> later;
  for (size_t i = list.Count(); i-- > 0;)
    if (!later.insert(list[i].Key).second) list[i].Unique = false;
}

void DecodeMetaHdlr(TMP4File& file, size_t index, TMetaItemList& list) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  const uint32_t size = f.U32("size");
  f.Seek(16, "handler type");
  const std::string type = f.Bytes(4, "handler type");
  if (!f.Ok()) return;
  list.HdlrSize = size;
  list.HdlrType = type;
}

// The first `data` child of an ilst item: its offset in the item's bytes and
// its size; {0, 0} when the item holds none.
std::pair<size_t, size_t> FirstDataChild(std::span<const uint8_t> item, size_t header) {
  size_t pos = header;
  while (pos + 8 <= item.size()) {
    const size_t size = size_t(item[pos]) << 24 | size_t(item[pos + 1]) << 16 | size_t(item[pos + 2]) << 8 |
                        size_t(item[pos + 3]);
    if (size < 8 || size > item.size() - pos) break;
    if (std::memcmp(item.data() + pos + 4, "data", 4) == 0) return {pos, size};
    pos += size;
  }
  return {0, 0};
}

void DecodeMetaItem(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  auto item = std::make_unique<TMetaData>();
  const uint32_t itemSize = f.U32("item size");
  const std::string type = f.Bytes(4, "item type");
  // Children other than the first data box are kept as they are. The item's
  // children follow its header, 16 bytes long when it has a 64-bit size.
  const auto bytes = atom.OriginalBytes.Span();
  const size_t header = size_t(atom.HeaderSize());
  if (const auto [at, length] = FirstDataChild(bytes, header); length > 0 && bytes.size() == atom.BoxSize()) {
    item->ItemPrefix.assign(bytes.begin() + std::ptrdiff_t(header), bytes.begin() + std::ptrdiff_t(at));
    item->ItemSuffix.assign(bytes.begin() + std::ptrdiff_t(at + length), bytes.end());
    f.Seek(int64_t(at), "data size");
  } else if (header == 16) {
    f.Seek(16, "data size");
  }
  const uint32_t dataSize = f.U32("data size");
  const std::string dataKind = f.Bytes(4, "data type");
  item->DataType = f.U32("type indicator");
  item->Locale = f.U32("locale");
  if (f.Ok() && dataSize < 16) f.Overrun("data size");
  const std::string value = f.Ok() ? f.Bytes(dataSize - 16, "value") : std::string();
  if (!f.Ok()) {
    atom.ItemsUnread = bytes.size() > header;  // an item of its header alone holds nothing
    return;
  }
  item->Value.Assign(std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
  const bool keyed = static_cast<uint8_t>(type[0]) == 0;
  if (keyed) {
    const uint32_t keyIndex = static_cast<uint32_t>(static_cast<uint8_t>(type[0])) << 24 |
                              static_cast<uint32_t>(static_cast<uint8_t>(type[1])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(type[2])) << 8 |
                              static_cast<uint8_t>(type[3]);
    FindIlstKeyname(file, atom, *item, keyIndex);
  } else {
    item->Key = AnsiToUtf8(type);
  }
  if (ContainsNoCase(atom.FullPath, "\\moov\\meta")) {
    file.MetaItems.Add(std::move(item));
  } else if (ContainsNoCase(atom.FullPath, "\\moov\\udta")) {
    if (keyed) {
      item->UnderUdta = true;
      file.MetaItems.Add(std::move(item));
    } else {
      file.UdtaMetaItems.Add(std::move(item));
    }
  }
  if (dataKind != "data") ModelHost().DebugLog("Weird. ilst atom not of type data in file: " + file.FileName);
  if (static_cast<uint64_t>(dataSize) + 8 != itemSize)
    ModelHost().DebugLog("itif or name in MetaItemAtom? in file: " + file.FileName);
}

namespace {

uint16_t BE16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

// Text records (16-bit length, 16-bit language, the text) that fill the
// bytes exactly; false when they do not.
bool TextRecords(std::span<const uint8_t> bytes, std::vector<TUdtaTextRecord>& out) {
  for (size_t pos = 0; pos < bytes.size();) {
    if (bytes.size() - pos < 4) return false;
    const size_t length = BE16(bytes, pos);
    if (bytes.size() - pos - 4 < length) return false;
    out.push_back({BE16(bytes, pos + 2), {bytes.begin() + std::ptrdiff_t(pos + 4),
                                          bytes.begin() + std::ptrdiff_t(pos + 4 + length)}});
    pos += 4 + length;
  }
  return true;
}

}  // namespace

void DecodeUdtaBytes(std::span<const uint8_t> box, TUdtaData& item) {
  item.Language = 0;
  item.Value.Clear();
  item.MoreRecords.clear();
  if (box.size() < 8) return;
  const std::string name(box.begin() + 4, box.begin() + 8);
  item.Name = AnsiToUtf8(name);
  // A size field of 1: the 64-bit size follows the type, the value after it.
  const size_t header = box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 1 && box.size() >= 16 ? 16 : 8;
  std::span<const uint8_t> value;
  if (static_cast<uint8_t>(name[0]) == 0xA9 && box.size() >= header + 5) {
    item.Language = BE16(box, header + 2);
    value = box.subspan(header + 4);
    // Several records (a title in more languages): the first is the value.
    const size_t length = BE16(box, header);
    std::vector<TUdtaTextRecord> more;
    if (length < value.size() && TextRecords(value.subspan(length), more)) {
      value = value.first(length);
      item.MoreRecords = std::move(more);
    }
  } else if (static_cast<uint8_t>(name[0]) != 0xA9 && box.size() >= header + 1) {
    value = box.subspan(header);
  }
  item.Value.Assign(value);
}

void DecodeUdtaItem(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  auto item = std::make_unique<TUdtaData>();
  const uint32_t size = f.U32("size");
  const std::string name = f.Bytes(4, "type");
  if (!f.Ok()) return;
  // A size field of 1: the box's 64-bit size follows its type.
  const uint64_t header = size == 1 ? 16 : 8;
  const uint64_t boxSize = size == 1 ? f.U64("64-bit size") : size;
  const std::string rest = f.Ok() && boxSize >= header ? f.Bytes(boxSize - header, "value") : std::string();
  if (!f.Ok()) return;
  std::vector<uint8_t> box = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
  box.insert(box.end(), name.begin(), name.end());
  if (size == 1)
    for (int shift = 56; shift >= 0; shift -= 8) box.push_back(uint8_t(boxSize >> shift));
  box.insert(box.end(), rest.begin(), rest.end());
  DecodeUdtaBytes(box, *item);
  if (boxSize >= header && boxSize == atom.BoxSize()) item->SourceBytes = std::move(box);
  item->Kind = StreamHasNonPrintable(item->Value) ? 100 : 1;
  if (name == "\xA9xyz") {
    TGeotag g = TextToGeotag(MemoryText(item->Value));
    g.Origin = 0;
    *file.GeotagTub.Source(kPlaceUdtaXyz) = g;
  }
  file.UdtaItems.Add(std::move(item));
}

void DecodeXtra(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  const uint32_t size = f.U32("size");
  const std::string type = f.Bytes(4, "type");
  if (!f.Ok() || type != "Xtra") return;
  // A size field of 1: the box's 64-bit size follows its type.
  const uint64_t end = size == 1 ? f.U64("64-bit size") : size;
  // Blocks follow their counts; every length is checked against the box.
  int64_t blockStart = f.Pos();
  while (f.Ok() && static_cast<uint64_t>(f.Pos()) + 1 < end && f.Left() > 0) {
    blockStart = f.Pos();
    const uint32_t blockSize = f.U32("block size");
    if (!f.Ok() || blockSize == 0) continue;
    const uint32_t nameLength = f.U32("name length");
    const std::string name = f.Bytes(nameLength, "name");
    const uint32_t count = f.U32("value count");
    for (uint32_t i = 0; i < count && f.Ok(); ++i) {
      const uint32_t valueSize = f.U32("value size");
      const uint16_t valueType = f.U16("value type");
      if (!f.Ok()) break;
      if (valueSize < 6) {
        f.Overrun("value size");
        break;
      }
      const std::string value = f.Bytes(valueSize - 6, "value");
      if (!f.Ok()) break;
      auto item = std::make_unique<TXtraData>();
      item->Name = name;
      item->ValueType = valueType;
      item->Value.Assign(std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
      item->Count = 0;
      file.XtraItems.Add(std::move(item));
    }
  }
  // A stop leaves the rest of the box unread; zero bytes there (padding) hold nothing.
  if (!f.Ok()) {
    const auto bytes = atom.OriginalBytes.Span();
    const size_t from = std::min(bytes.size(), size_t(std::max<int64_t>(blockStart, 0)));
    atom.ItemsUnread = std::any_of(bytes.begin() + std::ptrdiff_t(from), bytes.end(), [](uint8_t b) { return b != 0; });
  }
}

void CollectAppleKeys(TMP4File& file) {
  for (auto& item : file.MetaItems) {
    if (item->Key == "com.apple.quicktime.creationdate" && item->DataType == 1)
      ISO8601ToVideoTime(MemoryText(item->Value), *file.TimeTub.Source(kTimeQtCreation));
  }
  for (auto& item : file.MetaItems) {
    if (item->Key == "location" && item->DataType == 1 && TextToGeotag(MemoryText(item->Value)).Valid)
      item->Key = "com.apple.quicktime.location.ISO6709";
  }
  for (auto& item : file.MetaItems) {
    if (item->Key == "com.apple.quicktime.location.ISO6709" && item->DataType == 1) {
      TGeotag g = TextToGeotag(MemoryText(item->Value));
      g.Origin = 1;
      *file.GeotagTub.Source(kPlaceAppleIso6709) = g;
    }
  }
  ChooseGeotag(file);
  if (file.Geotag.Valid) file.HasGeotag = true;
}

void ChooseGeotag(TMP4File& file) {
  for (int source : {22, 20, 21, 23}) {
    const TGeotag& g = *file.GeotagTub.Source(source);
    if (g.Valid) file.GeotagTub.Chosen = g;
  }
  file.Geotag = file.GeotagTub.Chosen;
}
