/*
 * Built bytes go to a scratch file and through the real loader, and the lookups then read the
 * parsed boxes. The row lookups start from FindBox, so a missing box ends as an empty result and
 * not as a crash. The box writers append to a caller's builder and take raw field values, which
 * lets a test choose odd ones.
 */
#include "support/DecodeTestSupport.h"

#include "platform/RuntimeText.h"

bool LoadBuiltFile(const std::vector<uint8_t>& bytes, TMP4File& file, const TScratchDir& dir,
                   const std::string& name) {
  TBoxBuilder b;
  b.Raw(bytes);
  const std::string path = dir.File(name);
  // False means that either the write or the load failed; the loader is not tried on a file that
  // could not be written.
  if (!b.WriteFile(path)) return false;
  return file.LoadFile(path);
}

int TLoadedFile::StopLines() const {
  int n = 0;
  // Adds 1 for each line that holds the text, however often it occurs in that line.
  for (const auto& l : Host.Log) n += l.find("decoding stopped") != std::string::npos;
  return n;
}

std::vector<uint8_t> MovieOfBrand(const std::string& brand, const TBoxBuilder::TBody& moovChildren) {
  return TBoxBuilder()
      .Box("ftyp", [&](auto& b) { b.Chars(brand).BE32(512).Chars(brand); })
      .Box("moov", [&](auto& b) {
        // A plain Box, because MvhdBody writes version and flags itself; FullBox would put them in
        // twice.
        b.Box("mvhd", [](auto& m) { MvhdBody(m, 0, 0, 0, 1000, 0); });
        moovChildren(b);
      })
      .Bytes();
}

const TAtom* FindBox(const TMP4File& file, const std::string& path) {
  const int64_t i = file.FindAtomByPath(path);
  // The pointer leads into the file's own list, so it must not be used after the file is gone or
  // loaded again.
  return i < 0 ? nullptr : &file.Atoms[static_cast<size_t>(i)];
}

std::vector<std::pair<std::string, std::string>> RowsOf(const TMP4File& file, const std::string& path) {
  std::vector<std::pair<std::string, std::string>> rows;
  if (const TAtom* a = FindBox(file, path))
    for (const auto& r : a->SpecificData) rows.emplace_back(r->Name, r->Text);
  return rows;
}

const TAtomSpecificData* RowOf(const TMP4File& file, const std::string& path, const std::string& name) {
  if (const TAtom* a = FindBox(file, path))
    for (const auto& r : a->SpecificData)
      if (r->Name == name) return r.get();
  return nullptr;
}

std::string RowText(const TMP4File& file, const std::string& path, const std::string& name) {
  const TAtomSpecificData* r = RowOf(file, path, name);
  // The marker keeps a missing row apart from a row whose text is empty.
  return r ? r->Text : "<none>";
}

std::string StreamText(const TMemoryStream& stream) {
  const auto bytes = stream.Bytes();
  // The length is passed along so that zero bytes inside the stream do not end the text.
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void MvhdBody(TBoxBuilder& b, uint8_t version, uint64_t creation, uint64_t modification, uint32_t timescale,
              uint64_t duration) {
  b.BE8(version).BE24(0);
  if (version == 1) b.BE64(creation).BE64(modification).BE32(timescale).BE64(duration);
  else b.BE32(static_cast<uint32_t>(creation)).BE32(static_cast<uint32_t>(modification)).BE32(timescale).BE32(static_cast<uint32_t>(duration));
  // The 36 zero bytes stand where TBoxBuilder::Mvhd writes the unit matrix.
  b.BE32(0x00010000).BE16(0x0100).Zeros(10).Zeros(36).Zeros(24).BE32(2);
}

void MdhdBox(TBoxBuilder& b, uint8_t version, uint64_t creation, uint64_t modification, uint32_t timescale) {
  b.FullBox("mdhd", version, 0, [&](TBoxBuilder& m) {
    if (version == 1) m.BE64(creation).BE64(modification).BE32(timescale).BE64(0);
    else m.BE32(static_cast<uint32_t>(creation)).BE32(static_cast<uint32_t>(modification)).BE32(timescale).BE32(0);
    m.BE16(0x55C4).BE16(0);
  });
}

void TkhdBox(TBoxBuilder& b, uint8_t version, uint64_t creation, uint64_t modification, uint32_t trackId,
             uint64_t duration, uint32_t width1616, uint32_t height1616) {
  b.FullBox("tkhd", version, 3, [&](TBoxBuilder& t) {
    if (version == 1) t.BE64(creation).BE64(modification).BE32(trackId).BE32(0).BE64(duration);
    else t.BE32(static_cast<uint32_t>(creation)).BE32(static_cast<uint32_t>(modification)).BE32(trackId).BE32(0).BE32(static_cast<uint32_t>(duration));
    // The 52 zero bytes cover the 16 bytes of reserved and layer fields and the 36 of the matrix.
    // Width and height are written as given, so the caller shifts them: 1920 is passed as
    // 0x07800000.
    t.Zeros(52).BE32(width1616).BE32(height1616);
  });
}

void VisualSampleEntry(TBoxBuilder& b, const std::string& type, uint16_t width, uint16_t height,
                       uint8_t nameLength, const std::string& nameBytes, uint16_t depth,
                       const TBoxBuilder::TBody& children) {
  b.Box(type, [&](TBoxBuilder& e) {
    e.Zeros(6).BE16(1);                 // reserved, data reference index
    e.BE16(0).BE16(0).Chars("FFMP");    // version, revision, vendor
    e.BE32(0).BE32(0);                  // temporal, spatial quality
    e.BE16(width).BE16(height);
    e.Fixed16_16(72, 0).Fixed16_16(72, 0);
    e.BE32(0).BE16(1);                  // data size, frame count
    // Written as given and not derived from nameBytes, so a test can declare a length that does
    // not match the name.
    e.BE8(nameLength);
    std::string name = nameBytes.substr(0, 31);
    // Together with the length byte the name always fills 32 bytes, which keeps the depth in place
    // and starts the children 86 bytes into the box.
    name.resize(31, '\0');
    e.Chars(name);
    e.BE16(depth).BE16(0xFFFF);
    if (children) children(e);
  });
}

uint64_t BoxSeconds(int year, int month, int day, int hour, int minute, int second) {
  TDateParts p;
  p.Year = year;
  p.Month = month;
  p.Day = day;
  p.Hour = hour;
  p.Minute = minute;
  p.Second = second;
  // 1462 is the day number of 1904-01-01 in this count, so one day and one second later gives
  // 86401. Rounding is needed because most seconds are not exact fractions of a day, and a plain
  // cast could come out one short.
  return static_cast<uint64_t>(RoundBankers((EncodeDateTime(p) - 1462.0) * 86400.0));
}
