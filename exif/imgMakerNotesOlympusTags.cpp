// Olympus tag classes: texts of flash mode, gradation and focus mode.
#include <cstdint>
#include <string>
#include <vector>

#include "exif/imgMakerNotesOlympus.h"
#include "exif/imgMakerNotesTagTexts.h"
#include "exif/imgUtils.h"
#include "platform/RuntimeText.h"

// Turns the raw integers of three Olympus tags into readable text. Each GetAsString decodes the
// value first and falls back to TIntegerTag's text when decoding fails or no text results. Flash
// mode tests bits against a fixed list, while gradation and focus mode split LookupTable at "|"
// and look up each part of the value in its own sub-table.
const TTagClassInfo TOlympusFlashModeTag::Class{"TOlympusFlashModeTag",
                                                &MakeTagOfClass<TOlympusFlashModeTag>};
const TTagClassInfo TOlympusGradationTag::Class{"TOlympusGradationTag",
                                                &MakeTagOfClass<TOlympusGradationTag>};
const TTagClassInfo TOlympusFocusModeTag::Class{"TOlympusFocusModeTag",
                                                &MakeTagOfClass<TOlympusFocusModeTag>};

namespace {

std::string LookupInt(int32_t key, std::string_view table) {
  return TTag::Lookup(IntToStr(key), table, SameIntegerText);
}

}  // namespace

std::string TOlympusFlashModeTag::GetAsString() const {
  int32_t v = 0;
  if (!DecodeValue() || !GetInteger(0, v)) return TIntegerTag::GetAsString();
  if (v == 0) return "Off";
  // Bit 0 is "On" and bit 5 "2nd curtain", so 5 (binary 101) gives "On, Red-eye"; a value with
  // only higher bits set, such as 64, yields an empty text and falls back.
  const std::string out = JoinedBitTexts(
      v, {"On", "Fill-in", "Red-eye", "Slow-sync", "Forced on", "2nd curtain"}, ", ");
  return out.empty() ? TIntegerTag::GetAsString() : out;
}

std::string TOlympusGradationTag::GetAsString() const {
  if (!DecodeValue()) return TIntegerTag::GetAsString();
  const std::vector<int32_t> v = IntegerValues(*this);
  // -1 marks a part as not found. Only four exact triples set key1, for example 0, -1, 1 gives 1.
  int key1 = -1, key2 = -1;
  if (v.size() >= 3) {
    if (v[0] == -1 && v[1] == -1 && v[2] == 1) key1 = 0;
    else if (v[0] == 0 && v[1] == -1 && v[2] == 1) key1 = 1;
    else if (v[0] == 0 && v[1] == 0 && v[2] == 0) key1 = 2;
    else if (v[0] == 1 && v[1] == -1 && v[2] == 1) key1 = 3;
  }
  if (v.size() >= 4 && v[3] >= 0) key2 = v[3];
  const std::vector<std::string> tables = SplitStr(LookupTable, "|");
  std::string out;
  if (key1 >= 0 && !tables.empty()) out = LookupInt(key1, tables[0]);
  if (key2 >= 0 && tables.size() >= 2) out += ", " + LookupInt(key2, tables[1]);
  return out.empty() ? TIntegerTag::GetAsString() : out;
}

std::string TOlympusFocusModeTag::GetAsString() const {
  if (!DecodeValue() || LookupTable.empty()) return TIntegerTag::GetAsString();
  const std::vector<int32_t> v = IntegerValues(*this);
  const std::vector<std::string> tables = SplitStr(LookupTable, "|");
  std::string out;
  if (!v.empty() && !tables.empty() && !tables[0].empty()) out = LookupInt(v[0], tables[0]);
  if (v.size() >= 2 && tables.size() >= 2 && !tables[1].empty()) {
    std::string second;
    if (v[1] == 0) {
      second = LookupInt(0, tables[1]);
    } else {
      // Zero has no bit to find, hence its own branch above. A lookup that returns the number
      // itself counts as unnamed, and that bit is left out.
      for (int32_t bit = 1; bit <= 256; bit <<= 1) {
        if ((v[1] & bit) == 0) continue;
        const std::string text = LookupInt(bit, tables[1]);
        if (text == IntToStr(bit)) continue;
        if (!second.empty()) second += ", ";
        second += text;
      }
    }
    if (!second.empty()) out += "; " + second;
  }
  return out.empty() ? TIntegerTag::GetAsString() : out;
}
