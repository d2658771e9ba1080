#pragma once
// EXIF tag classes whose values mean more than their TIFF type: versions,
// components configuration, user comment, Windows XP texts, date-time texts,
// GPS angles, exposure times, APEX shutter speed and aperture, and the values
// that maker-note readers split out of maker-note arrays.
#include <cstdint>
#include <string>
#include <string_view>

#include "exif/imgTags.h"

// ExifVersion, FlashPixVersion, InterOpVersion (UNDEFINED: one character per
// byte) and GPSVersionID (BYTE: one digit per byte).
class TVersionTag : public TBinaryTag {
 public:
  static const TTagClassInfo Class;
  using TBinaryTag::TBinaryTag;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
};

// ComponentsConfiguration: four bytes 1..6 shown as Y, Cb, Cr, R, G, B.
class TComponentsConfigTag : public TBinaryTag {
 public:
  static const TTagClassInfo Class;
  using TBinaryTag::TBinaryTag;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
};

// UserComment: an 8-byte character code ("ASCII", "UNICODE", "JIS" or
// undefined) followed by the text.
class TUserCommentTag : public TBinaryTag {
 public:
  static const TTagClassInfo Class;
  using TBinaryTag::TBinaryTag;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
};

// XPTitle, XPComment, ...: UTF-16 little-endian text.
class TXPTag : public TBinaryTag {
 public:
  static const TTagClassInfo Class;
  using TBinaryTag::TBinaryTag;
  std::string GetAsString() const override;
};

// DateTime, DateTimeOriginal, DateTimeDigitized: "yyyy:mm:dd hh:nn:ss".
class TDateTimeTag : public TStringTag {
 public:
  static const TTagClassInfo Class;
  using TStringTag::TStringTag;

  // Day count of the tag's text; 0 when it is not a valid date and time.
  double GetAsDateTime() const;
  // Stores "yyyy:mm:dd hh:nn:ss" and a zero byte (20 bytes).
  void SetAsDateTime(double value);
  // Fixed-place reading of "yyyy?mm?dd?hh?nn?ss" (a 10-character date gets
  // midnight); 0 for anything that does not give a valid date and time.
  static double TextToDateTime(std::string_view text);
  // FormatString when set, else "yyyy-mm-dd hh:nn:ss".
  std::string GetFormat() const;

  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
};

// GPSLatitude, GPSLongitude, ...: three rationals, degrees, minutes, seconds.
class TGPSPositionTag : public TFloatTag {
 public:
  static const TTagClassInfo Class;
  using TFloatTag::TFloatTag;
  double GetAsFloat() const override;
  std::string GetAsString() const override;
  void SetAsFloat(double value) override;
  void SetAsString(const std::string& value) override;
};

// ExposureTime in seconds, shown "1/250s", "1.5s", "(manual)".
class TExposureTimeTag : public TFloatTag {
 public:
  static const TTagClassInfo Class;
  using TFloatTag::TFloatTag;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
};

// ShutterSpeedValue: stored as the APEX time value Tv, shown and set as an
// exposure time in seconds (2^-Tv).
class TShutterSpeedTag : public TExposureTimeTag {
 public:
  static const TTagClassInfo Class;
  using TExposureTimeTag::TExposureTimeTag;
  bool GetRational(int index, TExifRational& value) const override;
  void SetFloat(int index, double value) override;
  void SetRational(int index, const TExifRational& value) override;
};

// ApertureValue, MaxApertureValue: stored as the APEX aperture value Av,
// shown and set as the F-number 2^(Av/2).
class TApertureTag : public TFloatTag {
 public:
  static const TTagClassInfo Class;
  using TFloatTag::TFloatTag;
  bool GetFloat(int index, double& value) const override;
  bool GetRational(int index, TExifRational& value) const override;
  void SetFloat(int index, double value) override;
  void SetRational(int index, const TExifRational& value) override;
};

// Values split out of a maker-note array. Their ID is that of the array's
// maker-note tag, their group tgExifMakerNote, their options those given
// plus toReadOnly and toVolatile; Index is the element's place in the array.
class TMakerNoteStringTag : public TStringTag {
 public:
  static const TTagClassInfo Class;
  using TStringTag::TStringTag;
  // TIFF type 2; `count` bytes copied from `bytes` (which holds at least
  // `count` bytes; fewer are copied when it holds fewer).
  TMakerNoteStringTag(uint32_t tagID, int32_t index, std::string_view name,
                      const uint8_t* bytes, size_t byteCount, int32_t count,
                      std::string_view lookupTable, TTagOptions options);
  int32_t Index = 0;
};

class TMakerNoteIntegerTag : public TIntegerTag {
 public:
  static const TTagClassInfo Class;
  using TIntegerTag::TIntegerTag;
  // Types 1, 3, 4, 6, 8, 9 only; the value is stored without a range check.
  TMakerNoteIntegerTag(uint32_t tagID, int32_t index, std::string_view name, int32_t value,
                       std::string_view lookupTable, std::string_view formatString,
                       uint8_t tagType, TTagOptions options);
  int32_t Index = 0;
};

class TMakerNoteFloatTag : public TFloatTag {
 public:
  static const TTagClassInfo Class;
  using TFloatTag::TFloatTag;
  // Types 5 and 10 only.
  TMakerNoteFloatTag(uint32_t tagID, int32_t index, std::string_view name, double value,
                     std::string_view formatString, uint8_t tagType, TTagOptions options);
  int32_t Index = 0;
};
