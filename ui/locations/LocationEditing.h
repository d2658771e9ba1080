#pragma once
// The web map's place address of a location (see LocationEditing.cpp).
#include <QUrl>

#include "model/VideoTime.h"

// https://www.google.com/maps/place/<lat>,<lon>/@<lat>,<lon>,12z with the
// numbers in the C locale; an empty address for an invalid location.
QUrl MapPlaceUrl(const TGeotag& geotag);
