#pragma once
// The value texts of the metadata items (meta keys, udta and Xtra items) as
// the metadata page's grids and the box inspector show them.
#include <string>

#include "model/MediaFile.h"

// The value text of an item as the grids and the box inspector show it;
// nonPrintAsHex: the "Non-printing string as HEX" option. No item: empty.
std::string MetaItemValueText(const TMetaData* item, bool nonPrintAsHex);
std::string MetaItemValueText(const TUdtaData* item, bool nonPrintAsHex);
std::string MetaItemValueText(const TXtraData* item, bool nonPrintAsHex);
