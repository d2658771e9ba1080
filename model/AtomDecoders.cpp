#include "model/AtomDecoders.h"

#include "model/MyTypes.h"

void DecodeAtoms(TMP4File&) {}

void CollectAppleKeys(TMP4File& file) { ChooseGeotag(file); }

void ChooseGeotag(TMP4File&) {}
