/*
 * Turns parsed atoms into what an inspector shows: list cells, captions, image numbers, detail
 * rows and search results. It also works out how many bytes of an atom to display and checks bytes
 * read later against the values parsed at loading. The functions keep no state of their own; they
 * work from the atom and file passed in. Atom paths are separated by backslashes and converted to
 * UTF-8 for display, while the tests on them use the stored form.
 */
#include "ui/boxes/BoxInspectorLogic.h"

#include <algorithm>

#include "model/MediaFile.h"
#include "platform/PathNames.h"
#include "platform/RuntimeText.h"
#include "ui/MetaItemTextLogic.h"

namespace {

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool BeginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

constexpr std::array<std::string_view, 10> kVideoSampleEntryTypes = {"avc1", "avc2", "mp4v", "s263", "hev1",
                                                                      "hvc1", "mjpa", "2vuy", "apch", "encv"};

}  // namespace

// "#", "Start", "End", "Size" and "LTNA" sort as numbers, the paths and
// types as texts.
const std::array<int, 7> kAtomListColumnTags = {1, 0, 1, 1, 1, 0, 1};

// The 64-bit size wins when there is one. A size field of 0 means the box runs to the end of the
// file: at position 900 of 1000 bytes that is 100. A position at or past the end gives 0 instead
// of wrapping around.
uint64_t AtomWholeSize(const TAtom& atom, int64_t fileSize) {
  if (atom.LargeSize) return atom.LargeSize;
  if (atom.Size == 0) return fileSize > atom.Position ? static_cast<uint64_t>(fileSize - atom.Position) : 0;
  return atom.Size;
}

// A position outside the file gives 0, which also keeps the subtraction below from going negative.
// The count never passes the file's end, even if the atom claims more: 500 bytes at position 900
// of 1000 come to 100, before the cap.
int64_t AtomBytesToShow(const TAtom& atom, int64_t fileSize, bool onlyAtom) {
  if (atom.Position < 0 || atom.Position >= fileSize) return 0;
  uint64_t count = static_cast<uint64_t>(fileSize - atom.Position);
  if (onlyAtom) count = std::min(count, AtomWholeSize(atom, fileSize));
  return static_cast<int64_t>(std::min<uint64_t>(count, kMaxShownAtomBytes));
}

// Tells whether the bytes still fit the atom as it was parsed. Modification times count only if
// both are known (not 0), and a header field is compared only if shown holds all its bytes, so a
// very short span passes on the file stamps alone.
bool AtomBytesAsLoaded(const TAtom& atom, const TFileStamp& loaded, const TFileStamp& now,
                       std::span<const uint8_t> shown) {
  if (now.Size != loaded.Size) return false;
  if (now.ModificationNs && loaded.ModificationNs && now.ModificationNs != loaded.ModificationNs) return false;
  // Reads a big-endian number, as box headers store them. It does no range check, so each use
  // tests shown.size() first.
  auto be = [&](size_t at, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = (v << 8) | shown[at + i];
    return v;
  };
  // A size field of 1 announces a 64-bit size after the type, at byte 8.
  const uint64_t sizeField = atom.LargeSize ? 1 : atom.Size;
  if (shown.size() >= 4 && be(0, 4) != sizeField) return false;
  // TypeNum keeps the type bytes of the file where Type holds a key number.
  if (shown.size() >= 8 && be(4, 4) != atom.TypeNum) return false;
  if (atom.LargeSize && shown.size() >= 16 && be(8, 8) != atom.LargeSize) return false;
  return true;
}

std::string AtomNodeText(const TAtom& atom) {
  // The caption is the part after the last backslash, or the whole path if it has none.
  const size_t slash = atom.FullPath.find_last_of('\\');
  return AnsiToUtf8(slash == std::string::npos ? atom.FullPath : atom.FullPath.substr(slash + 1));
}

// Image 0 is an atom without decoded data, 1 one with data. A trak with a known handler gets its
// place in the list plus 2, so soun is 2, vide 3 and pano 6; an unknown handler keeps 0 or 1.
int AtomImageIndex(const TAtom& atom) {
  int image = atom.SpecificData.Empty() ? 0 : 1;
  if (atom.Type == "trak") {
    static constexpr std::array<std::string_view, 5> kHandlers = {"soun", "vide", "tmcd", "meta", "pano"};
    for (size_t i = 0; i < kHandlers.size(); ++i)
      if (atom.Handler == kHandlers[i]) image = static_cast<int>(i) + 2;
  }
  return image;
}

std::array<std::string, 7> AtomListCells(const TAtom& atom) {
  std::array<std::string, 7> cells;
  for (int c = 0; c < 7; ++c) cells[static_cast<size_t>(c)] = AtomListCell(atom, c);
  return cells;
}

std::string AtomListCell(const TAtom& atom, int column) {
  switch (column) {
    case 0: return IntToStr(atom.OriginalIndex);
    case 1: return AnsiToUtf8(atom.FullPath);
    case 2: return IntToStr(atom.Position);
    case 3: return IntToStr(atom.EndOffset);
    case 4: return UIntToStr(atom.Size);
    case 5: return AtomNodeText(atom);
    case 6: {
      // The last column stays blank where the distance equals the size field, so only differing
      // values stand out.
      const auto next = static_cast<uint64_t>(atom.NextDistance);
      return next != atom.Size ? UIntToStr(next) : std::string();
    }
    default: return {};
  }
}

// Each row is a name, a value and two extra texts. For decoded fields these are the raw value in
// hex and the offset; for meta items the third holds the Unique flag as Y or N.
std::vector<std::array<std::string, 4>> AtomSpecificRows(const TAtom& atom, TMP4File& file, bool nonPrintAsHex) {
  std::vector<std::array<std::string, 4>> rows;
  rows.push_back({"hdlrtype", atom.Handler, "", ""});
  rows.push_back({"trakid", IntToStr(atom.TrackID), "", ""});
  rows.push_back({"TempDescrEncVersion", IntToStr(atom.SoundVersion), "", ""});
  // Offset 0 is the box's size field, which no row decodes: a row there is a
  // text of its own (several fields, or a value worked out) and points at no bytes.
  for (const auto& d : atom.SpecificData)
    rows.push_back({d->Name, d->Text, d->Offset ? IntToHex(d->Raw, 8) : "", d->Offset ? UIntToStr(d->Offset) : ""});

  // The tests below are on prefixes, so atoms deeper down get the same rows as their container.
  // The item lists belong to the file, so the whole list is added, not just the part stored in
  // this atom.
  const std::string& path = atom.FullPath;
  auto metaRows = [&](TMetaItemList& items) {
    for (const auto& m : items) rows.push_back({m->Key, MetaItemValueText(m.get(), nonPrintAsHex), m->Unique ? "Y" : "N", ""});
  };
  if (BeginsWith(path, "\\\\moov\\meta")) metaRows(file.MetaItems);
  if (BeginsWith(path, "\\\\moov\\udta\\meta")) metaRows(file.UdtaMetaItems);
  if (BeginsWith(path, "\\\\moov\\udta\\Xtra"))
    for (const auto& x : file.XtraItems) rows.push_back({x->Name, MetaItemValueText(x.get(), nonPrintAsHex), "", ""});
  // The meta and Xtra branches under udta have their own lists above, so they are left out here.
  if (BeginsWith(path, "\\\\moov\\udta") && !BeginsWith(path, "\\\\moov\\udta\\meta") &&
      !BeginsWith(path, "\\\\moov\\udta\\Xtra"))
    for (const auto& u : file.UdtaItems) rows.push_back({u->Name, MetaItemValueText(u.get(), nonPrintAsHex), "", ""});
  if (BeginsWith(path, "\\\\moov\\") &&
      std::find(kVideoSampleEntryTypes.begin(), kVideoSampleEntryTypes.end(), atom.Type) !=
          kVideoSampleEntryTypes.end()) {
    // The file holds a single VideoSample, so each matching sample entry shows the same values.
    const TVideoSampleDescriptor& v = file.VideoSample;
    rows.push_back({"Format", v.EntryType, "", ""});
    rows.push_back({"Enc.Name", v.CompressorName, "", ""});
    rows.push_back({"Width", UIntToStr(v.Width), "", ""});
    rows.push_back({"Height", UIntToStr(v.Height), "", ""});
    rows.push_back({"Pixel depth", UIntToStr(v.Depth), "", ""});
  }
  return rows;
}

// Normally gives one row for each matching atom. With notMatch the question is put to the file:
// one without a match gives a single row with blank atom cells, and one with a match gives none.
std::vector<TAtomSearchRow> SearchAtoms(const TMP4List& files, std::string_view text, bool matchOnlyEnd,
                                        bool notMatch) {
  std::vector<TAtomSearchRow> rows;
  std::vector<TAtom*> found;
  for (size_t i = 0; i < files.Count(); ++i) {
    const TMP4File& file = files[i];
    file.GetAtomsByPath(text, matchOnlyEnd, found);
    const std::string name = BaseName(file.FileName);
    if (!notMatch) {
      for (const TAtom* a : found)
        rows.push_back({IntToStr(file.FileID), name, AnsiToUtf8(a->FullPath),
                        UIntToStr(static_cast<uint64_t>(a->NextDistance)), IntToStr(a->OriginalIndex)});
    } else if (found.empty()) {
      rows.push_back({IntToStr(file.FileID), name, "", "", ""});
    }
    // The vector is reused for each file and emptied here, so that no match is carried into the
    // next round.
    found.clear();
  }
  return rows;
}
