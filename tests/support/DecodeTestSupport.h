#pragma once
// Helpers of the decoder tests: load built box bytes as a file, find boxes
// and their rows, and bodies of the common boxes.
#include <string>
#include <utility>
#include <vector>

#include "model/MediaFile.h"
#include "support/BoxBuilder.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"

// Writes the bytes into the scratch folder under `name` and loads them.
bool LoadBuiltFile(const std::vector<uint8_t>& bytes, TMP4File& file, const TScratchDir& dir,
                   const std::string& name = "built.mp4");

// A file loaded from built bytes under a fake host, in its own scratch folder.
struct TLoadedFile {
  TFakeHost Host;
  TScopedHost Scoped{Host};
  TScratchDir Dir;
  TMP4File File;
  bool Load(const std::vector<uint8_t>& bytes, const std::string& name = "built.mp4") {
    return LoadBuiltFile(bytes, File, Dir, name);
  }
  // The debug-log lines of decoders that stopped at an overrun.
  int StopLines() const;
};

// An ftyp of `brand` (minor version 512, the brand again as compatible one),
// then a moov with an mvhd of zero times and timescale 1000 before the
// children built by `moovChildren`.
std::vector<uint8_t> MovieOfBrand(const std::string& brand, const TBoxBuilder::TBody& moovChildren);

// The box with that path; nullptr when none.
const TAtom* FindBox(const TMP4File& file, const std::string& path);
// The rows of a box as (name, text); empty when the box is missing.
std::vector<std::pair<std::string, std::string>> RowsOf(const TMP4File& file, const std::string& path);
// The text of the first row with that name; "<none>" when absent.
std::string RowText(const TMP4File& file, const std::string& path, const std::string& name);
// The row itself; nullptr when absent.
const TAtomSpecificData* RowOf(const TMP4File& file, const std::string& path, const std::string& name);

// The bytes of a memory stream as text.
std::string StreamText(const TMemoryStream& stream);

// Body of an mvhd of version 0 or 1 (times in seconds since 1904).
void MvhdBody(TBoxBuilder& b, uint8_t version, uint64_t creation, uint64_t modification, uint32_t timescale,
              uint64_t duration);
// An mdhd full box (times in seconds since 1904).
void MdhdBox(TBoxBuilder& b, uint8_t version, uint64_t creation, uint64_t modification, uint32_t timescale);
// A tkhd full box with times, id, duration and 16.16 width and height.
void TkhdBox(TBoxBuilder& b, uint8_t version, uint64_t creation, uint64_t modification, uint32_t trackId,
             uint64_t duration, uint32_t width1616, uint32_t height1616);
// A visual sample entry of the given type with its size, compressor name
// length byte and name bytes (the name field padded to 32 bytes), then the
// children built by `children`.
void VisualSampleEntry(TBoxBuilder& b, const std::string& type, uint16_t width, uint16_t height,
                       uint8_t nameLength, const std::string& nameBytes, uint16_t depth,
                       const TBoxBuilder::TBody& children = {});

// Seconds since 1904-01-01 of a calendar time.
uint64_t BoxSeconds(int year, int month, int day, int hour, int minute, int second);
