#pragma once
// The decoders of box contents. DecodeAtoms runs once per file after the box
// tree is read: it hands every box to the decoders of its kind, which append
// the box's decoded rows and fill the file's times, locations, item lists and
// track records. Each decoder takes the file and the box's list index.
#include <cstddef>
#include <cstdint>
#include <span>

class TMP4File;
class TMetaItemList;
struct TUdtaData;

void DecodeAtoms(TMP4File& file);
// Gathers the time and location keys of the meta boxes (time source 5,
// location source 22); ends with ChooseGeotag and sets HasGeotag.
void CollectAppleKeys(TMP4File& file);
// The chosen location: the last valid one of the sources 22, 20, 21, 23.
void ChooseGeotag(TMP4File& file);
// Clears Unique on every item that a later item of the list repeats by key.
void MarkDuplicateKeys(TMetaItemList& list);

// Headers and times.
void DecodeFtyp(TMP4File& file, size_t index);
void DecodeMvhd(TMP4File& file, size_t index);
void DecodeTkhd(TMP4File& file, size_t index);
void DecodeMdhd(TMP4File& file, size_t index);
void DecodeMdia(TMP4File& file, size_t index);
void DecodeHdlr(TMP4File& file, size_t index);
void DecodePRIM(TMP4File& file, size_t index);

// Metadata boxes.
void DecodeMetaHdlr(TMP4File& file, size_t index, TMetaItemList& list);
void DecodeMetaItem(TMP4File& file, size_t index);
void DecodeUdtaItem(TMP4File& file, size_t index);
// The fields of a udta child from its whole box (header included): name,
// language, value and, for a ©-item whose text records fill the box, the
// first record as value and the others as MoreRecords.
void DecodeUdtaBytes(std::span<const uint8_t> box, TUdtaData& item);
void DecodeXtra(TMP4File& file, size_t index);

// Nikon tags.
void DecodeNCTG(TMP4File& file, size_t index);

// Sample descriptions and codec configurations.
void DecodeStsd(TMP4File& file, size_t index);
void DecodeVideoSampleEntry(TMP4File& file, size_t index);
void DecodeAvcC(TMP4File& file, size_t index);
void DecodeHvcC(TMP4File& file, size_t index);
void DecodeEsds(TMP4File& file, size_t index);
void DecodeSTTS(TMP4File& file, size_t index);
void DecodePasp(TMP4File& file, size_t index);
