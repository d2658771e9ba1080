#include "ui/MetaItemTextLogic.h"

#include <algorithm>

#include "model/StreamTexts.h"
#include "platform/RuntimeText.h"

namespace {

constexpr int64_t kDisplayCap = 30;

// Stream readers move a position; the item itself stays as it is.
TMemoryStream CopyOf(const TMemoryStream& value) { return TMemoryStream(value.Vector()); }

std::string DisplayText(const TMemoryStream& value, bool nonPrintAsHex) {
  TMemoryStream s = CopyOf(value);
  return StreamToDisplayText(s, nonPrintAsHex, kDisplayCap);
}

std::string BytesText(const TMemoryStream& value) {
  return std::string(value.Vector().begin(), value.Vector().end());
}

}  // namespace

std::string MetaItemValueText(const TMetaData* item, bool nonPrintAsHex) {
  if (!item) return {};
  return item->DataType == 1 ? BytesText(item->Value) : DisplayText(item->Value, nonPrintAsHex);
}

std::string MetaItemValueText(const TUdtaData* item, bool nonPrintAsHex) {
  if (!item) return {};
  if (item->Kind != 1) return DisplayText(item->Value, nonPrintAsHex);
  // A Macintosh language code (below 0x400) means a text in Mac OS Roman; a
  // packed ISO 639 code one in UTF-8. Only a text as read from its box (its
  // first record starts at byte 12) is in the box's encoding; a text typed
  // here is UTF-8. Only the shown text is converted.
  const std::vector<uint8_t>& text = item->Value.Vector();
  const std::vector<uint8_t>& box = item->SourceBytes;
  const bool asRead = box.size() >= 12 + text.size() && std::equal(text.begin(), text.end(), box.begin() + 12);
  return item->Language < 0x400 && asRead ? MacRomanToUtf8(BytesText(item->Value)) : BytesText(item->Value);
}

std::string MetaItemValueText(const TXtraData* item, bool nonPrintAsHex) {
  if (!item) return {};
  TMemoryStream s = CopyOf(item->Value);
  if (item->ValueType == 8) return StringStreamToText(s);
  if (item->ValueType == 72) {
    std::string text;
    StreamToGUIDText(s, text);
    return text;
  }
  return DisplayText(item->Value, nonPrintAsHex);
}
