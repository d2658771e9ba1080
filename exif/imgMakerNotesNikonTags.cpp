// Nikon tag classes: texts of crop mode, lens type, shooting mode, NEF bit
// depth and lens.
#include <cstdint>
#include <string>
#include <vector>

#include "exif/imgMakerNotesNikon.h"
#include "exif/imgMakerNotesTagTexts.h"
#include "platform/RuntimeText.h"

// Turns the raw values of five kinds of Nikon tags into readable text. Each GetAsString first
// checks that decoding is on and that the values it needs are there, and otherwise returns the
// base class's text. The Class objects pair a class name with the function that makes such a tag.
const TTagClassInfo TNikonCropHiSpeedTag::Class{"TNikonCropHiSpeedTag",
                                                &MakeTagOfClass<TNikonCropHiSpeedTag>};
const TTagClassInfo TNikonLensTypeTag::Class{"TNikonLensTypeTag",
                                             &MakeTagOfClass<TNikonLensTypeTag>};
const TTagClassInfo TNikonShootingModeTag::Class{"TNikonShootingModeTag",
                                                 &MakeTagOfClass<TNikonShootingModeTag>};
const TTagClassInfo TNikonNEFBitDepthTag::Class{"TNikonNEFBitDepthTag",
                                                &MakeTagOfClass<TNikonNEFBitDepthTag>};
const TTagClassInfo TNikonLensTag::Class{"TNikonLensTag", &MakeTagOfClass<TNikonLensTag>};

std::string TNikonCropHiSpeedTag::GetAsString() const {
  const std::vector<int32_t> v = IntegerValues(*this);
  // Exactly seven values are required, as v[0] to v[6] are all used below.
  if (!DecodeValue() || v.size() != 7 || Count != 7) return TIntegerTag::GetAsString();
  const std::string mode = Lookup(IntToStr(v[0]), LookupTable, SameIntegerText);
  return Format("%0:s (%1:dx%2:d cropped to %3:dx%4:d at pixel %5:d,%6:d)",
                {mode, int64_t{v[1]}, int64_t{v[2]}, int64_t{v[3]}, int64_t{v[4]}, int64_t{v[5]},
                 int64_t{v[6]}});
}

std::string TNikonLensTypeTag::GetAsString() const {
  int32_t v = 0;
  if (!DecodeValue() || !GetInteger(0, v)) return TIntegerTag::GetAsString();
  return JoinedBitTexts(v, {"MF", "D", "G", "VR", "1", "E"}, "+");
}

std::string TNikonShootingModeTag::GetAsString() const {
  int32_t v = 0;
  if (!DecodeValue() || !GetInteger(0, v)) return TIntegerTag::GetAsString();
  // Zero has no bits to join, so it needs a text of its own.
  if (v == 0) return "Single frame";
  return JoinedBitTexts(v,
                        {"Continuous", "Delay", "PC Control", "Self-timer", "Exposure bracketing",
                         "Auto ISO", "White-balance bracketing", "IR control",
                         "D-Lighting bracketing"},
                        ", ");
}

std::string TNikonNEFBitDepthTag::GetAsString() const {
  const std::vector<int32_t> v = IntegerValues(*this);
  if (!DecodeValue() || v.size() != 4 || Count != 4) return TIntegerTag::GetAsString();
  if (v[0] == 0) return "n/a (JPEG)";
  int planes = 1;
  // Counts the values equal to the first up to a zero: 12, 12, 12, 0 gives "12 x 3" and 14, 0, 0,
  // 0 gives "14 x 1".
  for (size_t i = 1; i < v.size() && v[i] != 0; ++i) {
    // Planes of unequal depth, such as 12 and 8, have no short form, so the plain text is shown.
    if (v[i] != v[0]) return TIntegerTag::GetAsString();
    ++planes;
  }
  return IntToStr(v[0]) + " x " + IntToStr(planes);
}

std::string TNikonLensTag::GetAsString() const {
  if (!DecodeValue() || Count != 4) return TFloatTag::GetAsString();
  double v[4] = {};
  for (int i = 0; i < 4; ++i)
    if (!GetFloat(i, v[i])) return TFloatTag::GetAsString();
  // Equal ends are not merged: 50, 50, 1.4, 1.4 gives "50-50mm f/1.4-1.4".
  return Format("%g-%gmm f/%g-%g", {v[0], v[1], v[2], v[3]});
}
