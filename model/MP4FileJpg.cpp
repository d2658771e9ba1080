// Photos: the EXIF and GPS times and the GPS position of a JPEG file.
#include "model/MyTypes.h"

void TMP4File::ReadJPG(const std::string&) {
  // Photos are read by the photo metadata subsystem; until it is joined to
  // the file model a photo loads with no times of its own.
}
