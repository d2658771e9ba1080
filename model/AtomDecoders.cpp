/*
 * Walks the flat box list in order and picks decoders for each box by type, then by handler and
 * path. The steps are not exclusive, so one box can reach several decoders. Outside moov only ftyp
 * and PRIM boxes are decoded.
 */
#include "model/AtomDecoders.h"

#include "model/DecodeSupport.h"
#include "model/MediaFile.h"
#include "model/ModelHost.h"

namespace {

// The box-kind decoders of the first two dispatch steps; the first match of
// each step runs.
void DecodeByType(TMP4File& file, size_t index, TAtom& atom) {
  const bool inMoov = IsInsideMoov(atom);
  switch (atom.TypeNum) {
    case FourCC("ftyp"): DecodeFtyp(file, index); break;
    case FourCC("mdia"): if (inMoov) DecodeMdia(file, index); break;
    case FourCC("mvhd"): if (inMoov) DecodeMvhd(file, index); break;
    case FourCC("tkhd"): if (inMoov) DecodeTkhd(file, index); break;
    case FourCC("mdhd"): if (inMoov) DecodeMdhd(file, index); break;
    case FourCC("NCTG"): if (inMoov) DecodeNCTG(file, index); break;
    case FourCC("Xtra"): if (inMoov) DecodeXtra(file, index); break;
    case FourCC("PRIM"): DecodePRIM(file, index); break;
    default: break;
  }
  if (!inMoov) return;
  switch (atom.TypeNum) {
    case FourCC("avcC"): DecodeAvcC(file, index); break;
    case FourCC("hvcC"): DecodeHvcC(file, index); break;
    case FourCC("esds"): DecodeEsds(file, index); break;
    case FourCC("stsd"): DecodeStsd(file, index); break;
    case FourCC("stts"): DecodeSTTS(file, index); break;
    case FourCC("pasp"): DecodePasp(file, index); break;
    default: break;
  }
}

}  // namespace

void DecodeAtoms(TMP4File& file) {
  for (size_t i = 0; i < file.Atoms.Count(); ++i) {
    ProcessMessagesEvery(i);
    TAtom& atom = file.Atoms[i];
    DecodeByType(file, i, atom);
    if (!IsInsideMoov(atom)) continue;
    // SoundVersion stays -1 except on children of stsd, so the range test picks sample entries:
    // one holding 0 in a video track passes, while the avcC inside it has -1 and does not.
    if (atom.SoundVersion >= 0 && atom.SoundVersion <= 2 && atom.Handler == "vide")
      DecodeVideoSampleEntry(file, i);
    // A track's path carries its id, as in \\moov\trak[1]\mdia\hdlr, so only a part of it is
    // matched.
    if (atom.FullPath.find("mdia\\hdlr") != std::string::npos) DecodeHdlr(file, i);
    if (atom.FullPath == "\\\\moov\\udta\\meta\\hdlr")
      DecodeMetaHdlr(file, i, file.UdtaMetaItems);
    else if (atom.FullPath == "\\\\moov\\meta\\hdlr")
      DecodeMetaHdlr(file, i, file.MetaItems);
    // ParentPath keeps its closing backslash. Under udta, Xtra already went to its own decoder,
    // and the children of meta come up as boxes of their own.
    if (atom.ParentPath == "\\\\moov\\meta\\ilst\\" || atom.ParentPath == "\\\\moov\\udta\\meta\\ilst\\")
      DecodeMetaItem(file, i);
    else if (atom.ParentPath == "\\\\moov\\udta\\" && atom.Type != "meta" && atom.Type != "Xtra")
      DecodeUdtaItem(file, i);
  }
  // Once all items are read: one pass over the list.
  MarkDuplicateKeys(file.MetaItems);
}
