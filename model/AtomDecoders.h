#pragma once
// Decoders of box contents: called once per loaded box file, after the box
// tree has been read and NextDistance set.
class TMP4File;

// Decodes every box of the file's box list into its rows and into the file
// object's fields (times, tracks, items, stream parameters).
void DecodeAtoms(TMP4File& file);
// Gathers the time and location keys of the meta boxes; ends with
// ChooseGeotag and sets HasGeotag.
void CollectAppleKeys(TMP4File& file);
// Picks the chosen location from the location sources.
void ChooseGeotag(TMP4File& file);
