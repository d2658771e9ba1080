#pragma once
// Builds box bytes for tests. Boxes nest through callbacks; sizes are
// patched when a box closes, unless a declared (lying) size is given.
//
//   auto bytes = TBoxBuilder()
//     .Box("ftyp", [](auto& b) { b.Chars("isom").BE32(0); })
//     .Box("moov", [](auto& b) { b.FullBox("mvhd", 0, 0, [](auto& m) { m.Zeros(96); }); })
//     .Box("mdat", [](auto& b) { b.Zeros(16); }, /*declared size*/ 4096)
//     .Bytes();
//
// Types are four bytes as they stand ("\xA9" "xyz" for the copyright sign).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TBoxBuilder {
 public:
  using TBody = std::function<void(TBoxBuilder&)>;

  // A box with a 32-bit size: 8-byte header, then the body. declaredSize
  // replaces the computed size in the size field.
  TBoxBuilder& Box(std::string_view type, const TBody& body = {}, std::optional<uint32_t> declaredSize = {});
  // A box whose size field is 1, with a 64-bit size after the type (16-byte
  // header). declaredSize replaces the computed 64-bit size.
  TBoxBuilder& LargeBox(std::string_view type, const TBody& body = {}, std::optional<uint64_t> declaredSize = {});
  // A full box: header, version byte, 24-bit flags, then the body.
  TBoxBuilder& FullBox(std::string_view type, uint8_t version, uint32_t flags, const TBody& body = {});

  TBoxBuilder& BE8(uint8_t v);
  TBoxBuilder& BE16(uint16_t v);
  TBoxBuilder& BE24(uint32_t v);
  TBoxBuilder& BE32(uint32_t v);
  TBoxBuilder& BE64(uint64_t v);
  // 16.16 fixed point from an integer part and a fraction word.
  TBoxBuilder& Fixed16_16(uint16_t whole, uint16_t fraction) { return BE16(whole).BE16(fraction); }
  // The bytes of the text, no length, no end mark.
  TBoxBuilder& Chars(std::string_view text);
  TBoxBuilder& Zeros(size_t count);
  TBoxBuilder& Raw(const std::vector<uint8_t>& bytes);
  TBoxBuilder& Raw(std::initializer_list<uint8_t> bytes);

  // Common box bodies.
  // mvhd with box times (seconds since 1904), timescale and duration; the
  // other fields as ffmpeg writes them (rate 1.0, volume 1.0, unit matrix).
  TBoxBuilder& Mvhd(uint8_t version, uint64_t creation, uint64_t modification, uint32_t timescale,
                    uint64_t duration, uint32_t nextTrackId = 2);
  // tkhd of the given version with a track id and optional times and size
  // (width and height as whole numbers, written 16.16).
  TBoxBuilder& Tkhd(uint8_t version, uint32_t trackId, uint64_t creation = 0, uint64_t modification = 0,
                    uint64_t duration = 0, uint16_t width = 0, uint16_t height = 0);
  // mdhd with box times, timescale, duration and the packed language "und".
  TBoxBuilder& Mdhd(uint8_t version, uint64_t creation, uint64_t modification, uint32_t timescale,
                    uint64_t duration);
  // An ilst value box: "data", type indicator, locale, then the value bytes.
  TBoxBuilder& Data(uint32_t dataType, std::string_view value, uint32_t locale = 0);
  // hdlr with the given handler type (component type 0, no name).
  TBoxBuilder& Hdlr(std::string_view handlerType);
  // A trak with tkhd and mdia/hdlr; extra builds more children of mdia.
  TBoxBuilder& Trak(uint32_t trackId, std::string_view handlerType, const TBody& mdiaExtra = {});

  size_t Size() const { return bytes_.size(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
  // Writes the bytes to a file; false when that fails.
  bool WriteFile(const std::string& path) const;

 private:
  void PutBE(uint64_t v, int bytes);
  void PatchBE(size_t at, uint64_t v, int bytes);
  std::vector<uint8_t> bytes_;
};

// Reads a whole file (empty when it cannot be read).
std::vector<uint8_t> ReadFileBytes(const std::string& path);
