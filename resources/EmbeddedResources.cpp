/*
 * Serves build-time files from the table in veltrano_res_gen: Find scans it from the front for an
 * exact, case-sensitive name, and both functions return views into the table rather than copies.
 */
#include "resources/EmbeddedResources.h"

#include <cstddef>
#include <cstdint>

namespace veltrano_res_gen {
// name must end in NUL; data is measured by size alone.
struct Entry { const char* name; const unsigned char* data; std::size_t size; };
extern const Entry kEntries[];
extern const std::size_t kEntryCount;
}

namespace EmbeddedResources {

std::optional<std::string_view> Find(std::string_view name) {
  for (std::size_t i = 0; i < veltrano_res_gen::kEntryCount; ++i) {
    const auto& e = veltrano_res_gen::kEntries[i];
    if (name == e.name)
      return std::string_view(reinterpret_cast<const char*>(e.data), e.size);
  }
  return std::nullopt;
}

std::vector<std::string_view> Names() {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < veltrano_res_gen::kEntryCount; ++i)
    out.emplace_back(veltrano_res_gen::kEntries[i].name);
  return out;
}

}  // namespace EmbeddedResources
