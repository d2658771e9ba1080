// Text tags (ASCII) and binary tags (UNDEFINED byte blocks).
#include <algorithm>

#include "exif/imgTags.h"
#include "exif/imgUtils.h"
#include "platform/RuntimeText.h"

const TTagClassInfo TStringTag::Class{"TStringTag", &MakeTagOfClass<TStringTag>};
const TTagClassInfo TBinaryTag::Class{"TBinaryTag", &MakeTagOfClass<TBinaryTag>};
const TTagClassInfo TMakerNoteTag::Class{"TMakerNoteTag", &MakeTagOfClass<TMakerNoteTag>};

// ---------------------------------------------------------------------------
// TStringTag

std::string TStringTag::RawText() const {
  // An ASCII text ends at its first zero byte; what follows is not text.
  const auto end = std::find(RawData.begin(), RawData.end(), uint8_t{0});
  return std::string(RawData.begin(), end);
}

std::string TStringTag::GetAsString() const {
  std::string text = RawText();
  if (DecodeValue() && !LookupTable.empty()) text = Lookup(text, LookupTable, SameTextNoCase);
  return text;
}

void TStringTag::SetAsString(const std::string& value) {
  if (value.empty()) {
    RawData.clear();
    Count = 0;
    return;
  }
  RawData.assign(value.begin(), value.end());
  RawData.push_back(0);
  Count = static_cast<int32_t>(RawData.size());
}

// ---------------------------------------------------------------------------
// TBinaryTag

std::string TBinaryTag::GetAsString() const {
  if (RawData.empty()) return {};
  const bool cut = (Options & toTruncateLongValues) && RawData.size() > MaxShownElements;
  const size_t shown = cut ? MaxShownElements : RawData.size();
  std::string out;
  if (Options & toBinaryAsASCII) {
    for (size_t i = 0; i < shown; ++i) {
      const uint8_t b = RawData[i];
      out += (b >= 32 && b <= 127) ? static_cast<char>(b) : '.';
    }
  } else {
    const bool decode = DecodeValue() && !LookupTable.empty();
    for (size_t i = 0; i < shown; ++i) {
      if (i > 0) out += ListSeparator;
      const std::string number = IntToStr(RawData[i]);
      out += decode ? Lookup(number, LookupTable, SameIntegerText) : number;
    }
  }
  if (cut) {
    out += ListSeparator;
    out += " [...]";
  }
  return out;
}

namespace {
// Items of a delimited text as a string list reads them without a strict
// delimiter: items end at the delimiter or at a blank, and may be quoted
// ("a b" or "a,b" as one item; "" inside quotes is one quote).
std::vector<std::string> DelimitedItems(std::string_view text, char delimiter) {
  std::vector<std::string> items;
  size_t i = 0;
  const size_t n = text.size();
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (i < n) {
    while (i < n && isBlank(text[i])) ++i;
    if (i >= n) break;
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && text[i] != delimiter && !isBlank(text[i])) item += text[i++];
    }
    items.push_back(std::move(item));
    while (i < n && isBlank(text[i])) ++i;
    if (i < n && text[i] == delimiter) {
      ++i;
      // A delimiter at the very end closes one more, empty item.
      if (i >= n) items.emplace_back();
    }
  }
  return items;
}
}  // namespace

void TBinaryTag::SetAsString(const std::string& value) {
  if (value.empty()) {
    RawData.clear();
    return;
  }
  const std::vector<std::string> items = DelimitedItems(value, ListSeparator);
  Count = static_cast<int32_t>(items.size());
  RawData.assign(items.size(), 0);
  for (size_t i = 0; i < items.size(); ++i) {
    int32_t v = 0;
    if (!TryStrToInt(items[i], v) || v < 0 || v > 255) {
      RawData.clear();
      Count = 0;
      return;
    }
    RawData[i] = static_cast<uint8_t>(v);
  }
}
