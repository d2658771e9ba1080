// The message texts are constants in imgstrconsts.h.
#include "exif/imgstrconsts.h"
