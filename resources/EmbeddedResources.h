#pragma once
// Files of resources/tables and resources/texts, embedded at build time.
// Names are the paths below resources/, e.g. "tables/NikonNCTGTAGS.TAB".
#include <optional>
#include <string_view>
#include <vector>

namespace EmbeddedResources {

// The bytes of one embedded file, exactly as stored; nullopt when absent.
std::optional<std::string_view> Find(std::string_view name);

// Names of all embedded files, in build order.
std::vector<std::string_view> Names();

}  // namespace EmbeddedResources
