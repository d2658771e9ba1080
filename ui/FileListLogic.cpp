#include "ui/FileListLogic.h"

#include <array>
#include <cctype>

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
