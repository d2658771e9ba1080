#pragma once
// Writing and checking photo copies. Not supported yet: a photo gets an
// error line and no copy.
class TMP4File;

// Writes the photo copy of one file (nothing yet).
void WriteJPGCopy(TMP4File& file);
// True when the photo copy counts as valid; logs its findings.
bool ValidateJPGCopy(TMP4File& file);
