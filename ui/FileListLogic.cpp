#include "ui/FileListLogic.h"

#include <array>
#include <cctype>
#include <unordered_map>

namespace FileListNames {
namespace {
constexpr std::array<std::string_view, 5> kFolderExtensions = {".mp4", ".mv4", ".mov", ".3gp", ".jpg"};
constexpr std::array<std::string_view, 6> kDialogExtensions = {".mp4", ".mv4", ".mov", ".3gp", ".jpg", ".jpeg"};
}  // namespace

bool IsMediaName(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view e : kFolderExtensions)
    if (ext == e) return true;
  return false;
}

std::string OpenDialogFilter() {
  std::string patterns;
  for (std::string_view e : kDialogExtensions) {
    std::string upper(e);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    patterns += (patterns.empty() ? "*" : " *") + std::string(e) + " *" + upper;
  }
  return "MP4 and MOV (" + patterns + ")";
}

}  // namespace FileListNames

namespace FileListOrder {

// The list is seen as a head (positions before the row being placed) and a
// tail (the rest, always in the list's old order). Putting a file of the
// tail at position t appends it to the head; putting a file of the head
// there takes it out of the head, and the tail's first file moves up into
// the head before it. The head is kept as slots that are appended to, with a
// slot left empty where a file was taken out.
std::vector<size_t> OrderOfRows(const std::vector<int32_t>& listIds, const std::vector<int32_t>& rowIds) {
  constexpr size_t kInTail = static_cast<size_t>(-1);
  const size_t n = listIds.size();
  std::unordered_map<int32_t, std::vector<size_t>> filesOf;
  filesOf.reserve(n);
  for (size_t i = 0; i < n; ++i) filesOf[listIds[i]].push_back(i);
  std::vector<size_t> slotOf(n, kInTail);  // each file's slot in the head
  std::vector<size_t> slots;               // the head: files, kInTail where one was taken out
  slots.reserve(2 * n);
  size_t headSize = 0, tailFront = 0;
  auto toHead = [&](size_t file) {
    slotOf[file] = slots.size();
    slots.push_back(file);
    ++headSize;
  };
  auto tailFirst = [&] {
    while (slotOf[tailFront] != kInTail) ++tailFront;
    return tailFront;
  };
  for (size_t t = 0; t < rowIds.size(); ++t) {
    if (t >= n) break;
    const auto found = filesOf.find(rowIds[t]);
    if (found == filesOf.end()) continue;
    // The one of the id that stands last now: any in the tail stands after the head.
    size_t file = found->second.front();
    for (size_t f : found->second) {
      const bool fTail = slotOf[f] == kInTail, fileTail = slotOf[file] == kInTail;
      if (fTail != fileTail ? fTail : (fTail ? f > file : slotOf[f] > slotOf[file])) file = f;
    }
    while (headSize < t) toHead(tailFirst());
    if (slotOf[file] != kInTail) {  // in the head: out of it, and the tail's first one moves up
      slots[slotOf[file]] = kInTail;
      --headSize;
      toHead(tailFirst());
    }
    toHead(file);
  }
  std::vector<size_t> order;
  order.reserve(n);
  for (size_t f : slots)
    if (f != kInTail) order.push_back(f);
  for (size_t i = 0; i < n; ++i)
    if (slotOf[i] == kInTail) order.push_back(i);
  return order;
}

}  // namespace FileListOrder
