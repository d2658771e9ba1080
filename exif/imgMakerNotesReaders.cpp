// The maker-note readers of the camera makes this library knows, in the
// order they are looked up. The list is built here rather than by static
// initialisers in each reader's file, which a linker may drop from a static
// library.
#include "exif/imgMakerNotes.h"
#include "exif/imgMakerNotesCanon.h"
#include "exif/imgMakerNotesCasio.h"
#include "exif/imgMakerNotesEpson.h"
#include "exif/imgMakerNotesFuji.h"
#include "exif/imgMakerNotesMinolta.h"
#include "exif/imgMakerNotesNikon.h"
#include "exif/imgMakerNotesOlympus.h"
#include "exif/imgMakerNotesSanyo.h"

std::vector<TReaderItem> StandardMakerNoteReaders() {
  return {
      {&MakeMakerNoteReader<TCanonMakerNoteReader>, "Canon", ""},
      {&MakeMakerNoteReader<TCasioMakerNoteReader>, "Casio", ""},
      {&MakeMakerNoteReader<TEpsonMakerNoteReader>, "Epson", ""},
      {&MakeMakerNoteReader<TFujiMakerNoteReader>, "Fuji", ""},
      {&MakeMakerNoteReader<TMinoltaMakerNoteReader>, "Minolta", ""},
      {&MakeMakerNoteReader<TNikonMakerNoteReader>, "Nikon Corporation;Nikon", ""},
      {&MakeMakerNoteReader<TOlympusMakerNoteReader>, "Olympus", ""},
      {&MakeMakerNoteReader<TSanyoMakerNoteReader>, "Sanyo", ""},
  };
}
