#pragma once
// The maker-note reader frame: the readers of the camera makes extend
// TMakerNoteReader and register themselves with the make words they serve.
// Every error raised while a maker note is read becomes a warning of the
// image; the rest of the EXIF data is kept.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exif/imgExifReadWrite.h"

class TMakerNoteReader : public TBasicExifReader {
 public:
  TMakerNoteReader(TImgInfo& imgInfo, int64_t tiffBase, std::string_view make,
                   std::string_view model, std::string_view exifVersion, bool bigEndian);

  // Adds the message to the image's warnings.
  void Error(const std::string& message) override;
  void ReadFromStream(TImgStream& stream, TImgFormat format) override;
  const TTagDef* FindTagDef(uint32_t tagID) const override;
  // A sub-directory numbered like one of the photo's own EXIF directories
  // (IFD0, IFD1, EXIF, GPS, interoperability) is not read, with a warning:
  // its tags would take the places of the photo's own.
  void ReadIFD(TImgStream& stream, uint32_t parentID) override;
  virtual void BuildTagDefs(TImgStream& stream);
  // Positions the stream at the maker-note IFD; may change TiffBase and
  // BigEndian. False: nothing is read.
  virtual bool ReadHeader(TImgStream& stream);

  std::string ExifVersion;
  std::string Make;
  std::string Model;
  TTagDefList TagDefs;
  int64_t StartPos = -1;
  // The end of the maker note's bytes (stream position); nothing is read
  // beyond it by the make readers that ask. -1 when unknown.
  int64_t EndPos = -1;
};

inline constexpr std::string_view rsMakerNoteExifDirectory =
    "Maker note: sub-directory $%.4x has the number of an EXIF directory; not read.";

using TMakerNoteReaderFactory = std::unique_ptr<TMakerNoteReader> (*)(
    TImgInfo& imgInfo, int64_t tiffBase, std::string_view make, std::string_view model,
    std::string_view exifVersion, bool bigEndian);

template <class T>
std::unique_ptr<TMakerNoteReader> MakeMakerNoteReader(TImgInfo& imgInfo, int64_t tiffBase,
                                                      std::string_view make,
                                                      std::string_view model,
                                                      std::string_view exifVersion,
                                                      bool bigEndian) {
  return std::make_unique<T>(imgInfo, tiffBase, make, model, exifVersion, bigEndian);
}

struct TReaderItem {
  TMakerNoteReaderFactory ReaderClass = nullptr;
  std::string Makes;  // one or more makes separated by ";"
  std::string Model;  // may be empty
};

// The readers of the makes this library knows (imgMakerNotesReaders.cpp).
std::vector<TReaderItem> StandardMakerNoteReaders();
// The registry; it holds the standard readers from its first use on.
std::vector<TReaderItem>& MakerNoteReaderList();
// Adds an entry, or overwrites the entry that matches the makes and model.
void RegisterMakerNoteReader(TMakerNoteReaderFactory readerClass, std::string_view makes,
                             std::string_view model);
// Index of the first matching entry, or -1.
int FindMakerNoteReader(std::string_view make, std::string_view model);
// The factory of the matching entry, or the frame itself (which reads nothing).
TMakerNoteReaderFactory GetMakerNoteReaderClass(std::string_view make, std::string_view model);

// Reads the maker note whose bytes start at `startPos`, `size` bytes long,
// with the reader the make and model choose. Never raises: every error
// becomes a warning of the image.
void ReadMakerNote(TImgInfo& imgInfo, TImgStream& stream, TImgFormat format, int64_t tiffBase,
                   int64_t startPos, int64_t size, std::string_view make, std::string_view model,
                   std::string_view exifVersion, bool bigEndian);

