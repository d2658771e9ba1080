// Decoders of the stream descriptions: the sample description box, video
// sample entries, the codec configurations of H.264 (avcC, with its sequence
// parameter set), H.265 (hvcC) and MPEG-4 (esds), the frame rate from the
// decoding time-to-sample table and the pixel aspect ratio.
#include <algorithm>
#include <utility>
#include <vector>

#include "model/AtomDecoders.h"
#include "model/ExpGolomb.h"
#include "model/StreamTexts.h"
#include "model/DecodeSampleDescriptions.h"
#include "model/DecodeSupport.h"
#include "model/ModelHost.h"
#include "model/MediaFile.h"
#include "platform/RuntimeText.h"

namespace {

// A bit text holds one character, '0' or '1', for each bit, so its length is eight times the byte
// count. The readers below share a 1-based position in it and advance that position themselves.
std::string BitTextOf(const std::string& bytes) {
  TMemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return StreamToBitText(s);
}

// True when n more bits stand in the bit text from the 1-based position.
bool BitsLeft(const std::string& bits, int32_t pos, int64_t n) {
  return pos >= 1 && n >= 0 && static_cast<int64_t>(pos) - 1 + n <= static_cast<int64_t>(bits.size());
}

// The number is the profile_idc of H.264. Profiles without a name here show as "XXX" in the
// track's codec text.
const char* AvcProfileName(uint8_t profile) {
  switch (profile) {
    case 66: return "BaseLine";
    case 77: return "Main";
    case 88: return "Extended";
    case 100: return "High";
    default: return "XXX";
  }
}

const char* HevcProfileName(int32_t idc) {
  switch (idc) {
    case 1: return "Main";
    case 2: return "Main-10";
    case 3: return "Main Still Picture";
    default: return "YYY";
  }
}

// general_level_idc is thirty times the level number, so 4.1 is stored as 123. Only exact matches
// get a name; other numbers give "YYY".
const char* HevcLevelName(int32_t idc) {
  struct Level { int32_t Idc; const char* Text; };
  static constexpr Level kLevels[] = {{30, "1.0"},  {60, "2.0"},  {63, "2.1"},  {90, "3.0"},  {93, "3.1"},
                                      {120, "4.0"}, {123, "4.1"}, {150, "5.0"}, {153, "5.1"}, {156, "5.2"},
                                      {180, "6.0"}, {183, "6.1"}, {186, "6.2"}};
  for (const auto& l : kLevels)
    if (l.Idc == idc) return l.Text;
  return "YYY";
}

// At most N bytes are copied. A shorter text leaves the remaining elements as they were.
template <size_t N>
void CopyBytes(const std::string& bytes, std::array<uint8_t, N>& out) {
  for (size_t i = 0; i < N && i < bytes.size(); ++i) out[i] = static_cast<uint8_t>(bytes[i]);
}

std::unique_ptr<TMemoryStream> StreamOfText(const std::string& bytes) {
  return std::make_unique<TMemoryStream>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Scaling list of an SPS: deltas taken while the next scale is not 0.
void SkipScalingList(const std::string& bits, int32_t& pos, int size) {
  int32_t last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    // Once the next scale is 0 the stream holds no more deltas for this list. Reading on would
    // shift the position for every later field of the parameter set.
    if (next != 0) {
      const int32_t delta = ReadExpGolombSE(bits, pos);
      // The sum is wrapped into 0 to 255, also when it is negative: 8 with a delta of -10 gives -2
      // and then 254. A plain remainder would stay negative in C++.
      next = ((last + delta) % 256 + 256) % 256;
    }
    if (next != 0) last = next;
  }
}

}  // namespace

// Bits beyond the end read as 0 and the position still moves by n. Callers for whom a cut-off text
// matters must ask BitsLeft first. With n above 32 the leading bits are shifted out.
int32_t ReadBitsValue(const std::string& bits, int32_t& pos, int32_t n) {
  uint32_t value = 0;
  for (int32_t i = 0; i < n; ++i) {
    // The position is 1-based while the string index starts at 0.
    const int64_t at = static_cast<int64_t>(pos) - 1 + i;
    const bool one = at >= 0 && at < static_cast<int64_t>(bits.size()) && bits[static_cast<size_t>(at)] == '1';
    value = (value << 1) | (one ? 1u : 0u);
  }
  pos += n;
  return static_cast<int32_t>(value);
}

std::string ReadBitsText(const std::string& bits, int32_t& pos, int32_t n) {
  std::string out;
  const int64_t from = static_cast<int64_t>(pos) - 1;
  // Near the end the returned text may be shorter than n, yet the position advances by the full n,
  // as in ReadBitsValue.
  if (from >= 0 && from < static_cast<int64_t>(bits.size()) && n > 0)
    out = bits.substr(static_cast<size_t>(from), static_cast<size_t>(n));
  pos += n;
  return out;
}

// Steps through the fields of an H.264 sequence parameter set only to see whether they can be
// read; apart from the branch decisions the values are dropped. Each field's place depends on the
// lengths of those before it, so no read may be left out or moved. The bits start at the NAL
// header byte, and the file name serves only for the message.
bool ParseSPS(const std::string& bits, const std::string& fileName) try {
  int32_t pos = 1;
  ReadBitsValue(bits, pos, 1);  // forbidden_zero_bit
  ReadBitsValue(bits, pos, 2);  // nal_ref_idc
  ReadBitsValue(bits, pos, 5);  // nal_unit_type
  const int32_t profileIdc = ReadBitsValue(bits, pos, 8);
  ReadBitsValue(bits, pos, 8);  // constraint flags and reserved bits
  ReadBitsValue(bits, pos, 8);  // level_idc
  ReadExpGolombUE(bits, pos);   // seq_parameter_set_id
  // Sets of these profiles carry the chroma format, the bit depths and optional scaling matrices.
  // For other profiles these fields are absent, and reading them would put every later field out
  // of step.
  static constexpr int32_t kHighProfiles[] = {44, 83, 86, 100, 110, 118, 122, 128, 244};
  if (std::find(std::begin(kHighProfiles), std::end(kHighProfiles), profileIdc) != std::end(kHighProfiles)) {
    const uint32_t chromaFormat = ReadExpGolombUE(bits, pos);
    if (chromaFormat == 3) ReadBitsValue(bits, pos, 1);  // separate_colour_plane_flag
    ReadExpGolombUE(bits, pos);  // bit_depth_luma_minus8
    ReadExpGolombUE(bits, pos);  // bit_depth_chroma_minus8
    ReadBitsValue(bits, pos, 1);  // qpprime_y_zero_transform_bypass_flag
    if (ReadBitsValue(bits, pos, 1) != 0) {  // seq_scaling_matrix_present_flag
      // With chroma format 3 (4:4:4) there are twelve list flags, otherwise eight. The first six
      // lists are for 4x4 blocks with 16 entries, the others for 8x8 blocks with 64. A list is
      // present only where its own flag is 1.
      const int lists = chromaFormat == 3 ? 12 : 8;
      for (int i = 0; i < lists && BitsLeft(bits, pos, 1); ++i)
        if (ReadBitsValue(bits, pos, 1) != 0) SkipScalingList(bits, pos, i < 6 ? 16 : 64);
    }
  }
  ReadExpGolombUE(bits, pos);  // log2_max_frame_num_minus4
  // Type 2 has no further fields, so it needs no branch.
  const uint32_t pocType = ReadExpGolombUE(bits, pos);
  if (pocType == 0) {
    ReadExpGolombUE(bits, pos);  // log2_max_pic_order_cnt_lsb_minus4
  } else if (pocType == 1) {
    ModelHost().MessageBox("SPS.pic_order_cnt_type=1 in  " + fileName);
    ReadBitsValue(bits, pos, 1);  // delta_pic_order_always_zero_flag
    ReadExpGolombSE(bits, pos);   // offset_for_non_ref_pic
    ReadExpGolombSE(bits, pos);   // offset_for_top_to_bottom_field
    // 255 is the largest cycle length H.264 allows. The limit and the BitsLeft test keep a damaged
    // count from causing a long loop.
    const uint32_t cycle = std::min<uint32_t>(ReadExpGolombUE(bits, pos), 255);
    for (uint32_t i = 0; i < cycle && BitsLeft(bits, pos, 1); ++i) ReadExpGolombSE(bits, pos);
  }
  ReadExpGolombUE(bits, pos);  // max_num_ref_frames
  ReadBitsValue(bits, pos, 1);  // gaps_in_frame_num_value_allowed_flag
  ReadExpGolombUE(bits, pos);  // pic_width_in_mbs_minus1
  ReadExpGolombUE(bits, pos);  // pic_height_in_map_units_minus1
  // The first bit is frame_mbs_only_flag; the adaptive flag follows only when it is 0.
  if (ReadBitsValue(bits, pos, 1) == 0) ReadBitsValue(bits, pos, 1);  // mb_adaptive_frame_field_flag
  ReadBitsValue(bits, pos, 1);  // direct_8x8_inference_flag
  // The four crop offsets follow only when this cropping flag is set. Reading ends after them, so
  // the usability information behind them plays no part in the result.
  if (ReadBitsValue(bits, pos, 1) != 0)
    for (int i = 0; i < 4; ++i) ReadExpGolombUE(bits, pos);  // frame crop offsets
  return true;
} catch (const EBitTextError&) {
  return false;  // an Exp-Golomb code longer than 32 bits: not a parameter set
}

// Reports the number of entries and checks that their sizes lead from one to the next. The
// contents of a video entry are read by DecodeVideoSampleEntry.
void DecodeStsd(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  ReadFullBoxHead(f, atom.HeaderSize());
  const uint32_t count = f.U32("entry count");
  if (!f.Ok()) return;
  AddAtomSpecificData(atom, "NumOfEntries", UIntToStr(count));
  // Walk the entries by their sizes; each must lie inside the box.
  for (uint32_t i = 0; i < count && f.Ok(); ++i) {
    // An entry's size counts from its own size field, so the start has to be remembered for the
    // seek to the next entry.
    const int64_t start = f.Pos();
    const uint32_t size = f.U32("sample entry size");
    f.Bytes(4, "sample entry type");
    f.Skip(6, "reserved");
    f.U16("data reference index");
    if (!f.Ok()) break;
    // The 16 bytes are those just read: size 4, type 4, reserved 6, reference index 2. A smaller
    // size would seek back into this entry, and 0 would read the same one again.
    if (size < 16) {
      f.Overrun("sample entry size");
      break;
    }
    f.Seek(start + size, "sample entry");
  }
}

// The fixed part of a video sample entry is 86 bytes, read strictly in order. Failures are tested
// once after the last field, so an entry that is cut short changes neither the file nor the track.
void DecodeVideoSampleEntry(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  TVideoSampleDescriptor d;
  d.EntrySize = f.U32("size");
  d.EntryType = f.Bytes(4, "type");
  CopyBytes(f.Bytes(6, "reserved"), d.Reserved);
  d.DataReferenceIndex = f.U16("data reference index");
  CopyBytes(f.Bytes(2, "version"), d.Version);
  CopyBytes(f.Bytes(2, "revision"), d.Revision);
  CopyBytes(f.Bytes(4, "vendor"), d.Vendor);
  d.TemporalQuality = f.U32("temporal quality");
  d.SpatialQuality = f.U32("spatial quality");
  d.Width = f.U16("width");
  d.Height = f.U16("height");
  d.HorizontalResolution = f.Fixed16_16("horizontal resolution");
  d.VerticalResolution = f.Fixed16_16("vertical resolution");
  d.SampleDataSize = f.U32("data size");
  d.FrameCount = f.U16("frame count");
  // The name field holds 32 bytes with its length byte: at most 31 name bytes.
  d.CompressorNameLength = std::min<uint8_t>(f.U8("compressor name length"), 31);
  d.CompressorName = f.Bytes(d.CompressorNameLength, "compressor name");
  // The rest of the name field is skipped to reach the depth. A name of 4 bytes leaves 27 to skip.
  f.Skip(31u - d.CompressorNameLength, "compressor name");
  d.Depth = f.U16("depth");
  d.ColorTableID = f.U16("color table id");
  if (!f.Ok()) return;
  // Each entry decoded replaces the one before, so VideoSample holds the latest.
  file.VideoSample = d;
  TTrakInfo* track = TrakOf(file, atom);
  if (!track) return;
  track->SampleEntryType = d.EntryType;
  track->Width = d.Width;
  track->Height = d.Height;
  track->CompressorName = d.CompressorName;
  // The file's picture size is that of its first video track.
  for (const auto& t : file.TrakInfos) {
    // This relies on the tracks' handler types being known already; a track whose type is not set
    // yet is passed over. The loop ends at the first video track, so a second one keeps its own
    // size without touching the file's.
    if (t->HandlerRef.ComponentSubtype != "vide") continue;
    if (t.get() == track) {
      file.Width = d.Width;
      file.Height = d.Height;
    }
    break;
  }
}

// The four leading bytes are read as fields; the rest is turned into a bit text and walked through
// its parameter sets. Rows for the leading bytes are added in any case, those for the counts and
// lengths only when all sets fit.
void DecodeAvcC(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  f.Seek(8, "configurationVersion");
  const uint8_t configurationVersion = f.U8("configurationVersion");
  const uint8_t profile = f.U8("AVCProfileIndication");
  const uint8_t compatibility = f.U8("profile_compatibility");
  const uint8_t level = f.U8("AVCLevelIndication");
  if (!f.Ok()) return;
  const std::string payload = f.Bytes(static_cast<uint64_t>(f.Left()), "payload");
  // The raw bytes get their row before the sets are examined, so they can still be seen when the
  // walk below fails.
  AddAtomSpecificData(atom, "NAL string", StreamToHexText(*StreamOfText(payload), 0));
  // The level is shown as stored, ten times its number: profile 100 at level 41 gives
  // "H.264High@L41".
  if (TTrakInfo* track = TrakOf(file, atom))
    track->CodecText = std::string("H.264") + AvcProfileName(profile) + "@L" + UIntToStr(level);

  const std::string bits = BitTextOf(payload);
  int32_t pos = 1;
  int32_t lengthSizeMinusOne = 0, numSPS = 0, numPPS = 0, spsLength = 0, ppsLength = 0;
  bool complete = false;
  std::string firstSPS;
  // Two bytes are needed here: 6 reserved bits, 2 for the NAL length size, 3 reserved and 5 for
  // the number of sequence parameter sets. With fewer, complete stays false.
  if (BitsLeft(bits, pos, 16)) {
    ReadBitsValue(bits, pos, 6);
    lengthSizeMinusOne = ReadBitsValue(bits, pos, 2);
    ReadBitsValue(bits, pos, 3);
    numSPS = ReadBitsValue(bits, pos, 5);
    complete = true;
    for (int32_t i = 0; i < numSPS && complete; ++i) {
      complete = BitsLeft(bits, pos, 16);
      if (!complete) break;
      const int32_t length = ReadBitsValue(bits, pos, 16);
      // The 16-bit length counts bytes and the position counts bits. The largest case, 65535 * 8 =
      // 524280, fits the 32-bit position.
      complete = BitsLeft(bits, pos, static_cast<int64_t>(length) * 8);
      if (!complete) break;
      // Only the first set is kept for ParseSPS and has its length shown; the others are just
      // stepped over.
      if (i == 0) {
        spsLength = length;
        firstSPS = ReadBitsText(bits, pos, length * 8);
      } else {
        pos += length * 8;
      }
    }
    if (complete) complete = BitsLeft(bits, pos, 8);
    if (complete) numPPS = ReadBitsValue(bits, pos, 8);
    for (int32_t i = 0; i < numPPS && complete; ++i) {
      complete = BitsLeft(bits, pos, 16);
      if (!complete) break;
      const int32_t length = ReadBitsValue(bits, pos, 16);
      complete = BitsLeft(bits, pos, static_cast<int64_t>(length) * 8);
      if (!complete) break;
      // As with the sequence sets, the row shows the length of the first picture parameter set.
      if (i == 0) ppsLength = length;
      pos += length * 8;
    }
  }
  AddAtomSpecificData(atom, "configurationVersion", UIntToStr(configurationVersion));
  AddAtomSpecificData(atom, "AVCProfileIndication", UIntToStr(profile));
  AddAtomSpecificData(atom, "profile_compatibility", UIntToStr(compatibility));
  AddAtomSpecificData(atom, "AVCLevelIndication", UIntToStr(level));
  // The counts and lengths may be partial at this point, so they get no rows.
  if (!complete) {
    f.Overrun("parameter sets");
    return;
  }
  // A set that cannot be parsed is reported, but the rows below are still added, since the walk
  // has already confirmed them.
  if (numSPS > 0 && !ParseSPS(firstSPS, file.FileName)) f.Overrun("sequence parameter set");
  AddAtomSpecificData(atom, "lengthSizeMinusOne", UIntToStr(static_cast<uint32_t>(lengthSizeMinusOne)));
  AddAtomSpecificData(atom, "numOfSequenceParameterSets", UIntToStr(static_cast<uint32_t>(numSPS)));
  AddAtomSpecificData(atom, "sequenceParameterSetLength", UIntToStr(static_cast<uint32_t>(spsLength)));
  AddAtomSpecificData(atom, "numOfPictureParameterSets", UIntToStr(static_cast<uint32_t>(numPPS)));
  AddAtomSpecificData(atom, "pictureParameterSetLength", UIntToStr(static_cast<uint32_t>(ppsLength)));
}

void DecodeHvcC(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  f.U32("size");
  const std::string type = f.Bytes(4, "type");
  if (!f.Ok() || type != "hvcC") return;
  // The fixed part of the configuration record is 23 bytes.
  if (f.Left() < 23) {
    ModelHost().DebugLog("Too small hvcC in: " + file.FileName);
    return;
  }
  // Only the fixed part becomes bits. The arrays of parameter sets behind it are counted by the
  // last field but not read.
  const std::string bits = BitTextOf(f.Bytes(23, "configuration record"));
  int32_t pos = 1;
  struct Field { const char* Row; int32_t Bits; int32_t SkipBefore; };
  // The fields stand in stream order; SkipBefore is the number of reserved bits ahead of a field.
  // Widths and skips add up to 184 bits, exactly the 23 bytes, so a changed entry shifts all that
  // follow.
  static constexpr Field kFields[] = {
      {"configurationVersion", 8, 0},
      {"Profile Space", 2, 0},
      {"Tier Flag", 1, 0},
      {"general_profile_idc", 5, 0},
      {"general_profile_compatibility_flags", 32, 0},
      {"general_constraint_indicator_flags", 48, 0},
      {"general_level_idc", 8, 0},
      {"min_spatial_segmentation_idc", 12, 4},
      {"parallelismType", 2, 6},
      {"chroma_format_idc", 2, 6},
      {"ERR bit_depth_luma_minus8", 3, 5},
      {"ERR bit_depth_chroma_minus8", 3, 5},
      {"avgFrameRate", 16, 0},
      {"constantFrameRate", 2, 0},
      {"numTemporalLayers", 3, 0},
      {"temporalIdNested", 1, 0},
      {"lengthSizeMinusOne", 2, 0},
      {"numOfArrays", 8, 0},
  };
  int32_t values[std::size(kFields)] = {};
  for (size_t i = 0; i < std::size(kFields); ++i) {
    pos += kFields[i].SkipBefore;
    // A 48-bit field keeps its low 32 bits.
    values[i] = ReadBitsValue(bits, pos, kFields[i].Bits);
  }
  if (TTrakInfo* track = TrakOf(file, atom))
    track->CodecText = std::string("NC!-H265") + HevcProfileName(values[3]) + "@L" + HevcLevelName(values[6]) +
                       (values[2] == 0 ? "Main" : "High");
  for (size_t i = 0; i < std::size(kFields); ++i) AddAtomSpecificData(atom, kFields[i].Row, IntToStr(values[i]));
}

namespace {

// A descriptor's size: the legacy three-byte lead-in 0xFE 0xFE 0xFE and one
// size byte, or the expandable form of 1 to 4 bytes (7 bits each, high bit
// set on all but the last).
uint32_t ReadDescriptorSize(TBoxFields& f) {
  if (f.Left() >= 4) {
    const int64_t at = f.Pos();
    const uint8_t b0 = f.U8("descriptor size"), b1 = f.U8("descriptor size"), b2 = f.U8("descriptor size");
    if (b0 == 0xFE && b1 == 0xFE && b2 == 0xFE) return f.U8("descriptor size");
    // Without the lead-in the three bytes may be size bytes or already the descriptor's content,
    // so the reader goes back before trying the other form.
    f.Seek(at, "descriptor size");
  }
  uint32_t size = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t b = f.U8("descriptor size");
    // Each byte adds seven bits, highest first: 0x81 0x05 gives 1 * 128 + 5 = 133. Padded sizes
    // work too: 0x80 0x80 0x80 0x22 gives 34.
    size = (size << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) break;
  }
  return size;
}

}  // namespace

void DecodeEsds(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  f.U32("size");
  const std::string type = f.Bytes(4, "type");
  if (!f.Ok() || type != "esds") return;
  f.U8("version");
  f.U24("flags");
  // ES descriptor.
  f.U8("ES descriptor tag");
  const uint32_t esSize = ReadDescriptorSize(f);
  // This tests that the stated size fits the box; it does not move the reader, which goes on
  // inside the descriptor.
  if (f.Ok()) f.Need(esSize, "ES descriptor");
  f.U16("ES_ID");
  const uint8_t esFlags = f.U8("ES flags");
  // Each flag announces an optional field ahead of the decoder configuration. They must be passed
  // in this order, or the next descriptor's tag and size would be read from the wrong bytes.
  if (esFlags & 0x80) f.U16("dependsOn_ES_ID");
  if (esFlags & 0x40) f.Skip(f.U8("URL length"), "URL");
  if (esFlags & 0x20) f.U16("OCR_ES_Id");
  // Decoder configuration descriptor.
  f.U8("decoder config tag");
  const uint32_t configSize = ReadDescriptorSize(f);
  if (f.Ok()) f.Need(configSize, "decoder config descriptor");
  const uint8_t objectType = f.U8("ObjectTypeID");
  const uint8_t streamByte = f.U8("StreamType");
  if (!f.Ok()) return;
  // The stream type is the upper six bits of the byte: 0x15 gives 5.
  const int32_t streamType = streamByte >> 2;
  // Object type 32 is MPEG-4 Visual. Other types show their number, so 64 gives "NC!mp4v64".
  if (TTrakInfo* track = TrakOf(file, atom))
    track->CodecText = objectType == 32 ? std::string("MPEG-4p2") : "NC!mp4v" + IntToStr(objectType);
  AddAtomSpecificData(atom, "ObjectTypeID", IntToStr(objectType));
  AddAtomSpecificData(atom, "StreamType", IntToStr(streamType));
}

// Derives the frame rate of a video track from its table of sample durations: one rate marked CFR,
// or an average marked VFR with a range. The track's handler type and timescale must be known
// before this runs.
void DecodeSTTS(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  ReadFullBoxHead(f, atom.HeaderSize());
  const uint32_t count = f.U32("entry count");
  if (!f.Ok()) return;
  TTrakInfo* track = TrakOf(file, atom);
  if (!track || track->HandlerRef.ComponentSubtype != "vide") return;
  // Checked before the reserve below, so a false count cannot ask for memory far beyond what the
  // box holds.
  if (!f.Need(static_cast<uint64_t>(count) * 8, "time-to-sample entries")) return;
  const double timescale = track->Timescale;
  std::vector<std::pair<uint32_t, uint32_t>> entries;  // sample count, sample delta
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // Read in its own statement because C++ does not fix the order in which arguments are
    // evaluated; count and delta could otherwise change places.
    const uint32_t samples = f.U32("sample count");
    entries.emplace_back(samples, f.U32("sample delta"));
  }
  // Two entries are mostly one rate whose last sample lasts apart (or
  // holds no time); two runs of several samples each at other deltas are
  // two rates, as a join of two clips has.
  const bool twoRates = count == 2 && entries[0].first > 1 && entries[1].first > 1 && entries[0].second != 0 &&
                        entries[1].second != 0 && entries[0].second != entries[1].second;
  uint64_t totalSamples = 0, totalDuration = 0;
  if (count >= 3 || twoRates) {
    // With a timescale of 600 and ten samples each at deltas 20, 30 and 40, 30 samples last 900
    // units. The average is 20 frames a second, the range 15 to 30. The smallest delta gives the
    // highest rate.
    uint32_t smallest = 4294967295u, largest = 0;
    for (const auto& [samples, delta] : entries) {
      totalSamples += samples;
      totalDuration += static_cast<uint64_t>(samples) * delta;
      // Deltas of 0 are left out here, since the smallest one is a divisor below.
      if (delta != 0 && delta < smallest) smallest = delta;
      if (delta > largest) largest = delta;
    }
    // A table without samples (or without time) has no average.
    const double average = totalSamples != 0 && totalDuration != 0
                               ? timescale / (static_cast<double>(totalDuration) / static_cast<double>(totalSamples))
                               : 0.0;
    const double highest = timescale / smallest;
    const double lowest = largest != 0 ? timescale / largest : 0.0;
    track->FrameRateText = FrameRateNumberText(average) + " VFR";
    track->FrameRateRange = FrameRateNumberText(lowest) + "-" + FrameRateNumberText(highest);
  } else if (count >= 1) {
    // Entries without time are left out with their samples, as counting them would raise the rate.
    // At timescale 30000, 299 samples of 1001 and one of 0 give 29.97; with the last one counted
    // it would be 30.07.
    for (const auto& [samples, delta] : entries) {
      if (delta == 0) continue;
      totalSamples += samples;
      totalDuration += static_cast<uint64_t>(samples) * delta;
    }
    // Without any time the track's frame rate text stays as it was.
    if (totalDuration != 0 && totalSamples != 0)
      track->FrameRateText =
          FrameRateNumberText(timescale / (static_cast<double>(totalDuration) / static_cast<double>(totalSamples))) +
          " CFR";
  }
}

void DecodePasp(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  f.Seek(8, "horizontal spacing");
  const uint32_t h = f.U32("horizontal spacing");
  const uint32_t v = f.U32("vertical spacing");
  if (!f.Ok()) return;
  // The ratio is the width of a pixel to its height: 40 and 33 give about 1.21. A vertical spacing
  // of 0 counts as square pixels.
  const double ratio = v != 0 ? static_cast<double>(h) / v : 1.0;
  if (TTrakInfo* track = TrakOf(file, atom)) {
    track->PixelAspect = ratio;
    // The file's pixel aspect goes with its picture size: its first video track's.
    for (const auto& t : file.TrakInfos) {
      // The same choice of track as in DecodeVideoSampleEntry. The two loops must agree, or the
      // file would combine the size of one track with the aspect of another.
      if (t->HandlerRef.ComponentSubtype != "vide") continue;
      if (t.get() == track) file.PixelAspect = ratio;
      break;
    }
  }
  if (v != 0 && v != 1) AddAtomSpecificData(atom, "Pasp", FloatRowText(ratio));
}
