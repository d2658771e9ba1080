// Photos: the EXIF and GPS times and the GPS position of a JPEG file.
#include "model/MyTypes.h"

void TMP4File::ReadJPG(const std::string&) {
  // No photo data is read here: a photo loads with empty time and location
  // slots. The EXIF reader takes this function over.
}
