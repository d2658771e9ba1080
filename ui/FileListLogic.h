#pragma once
// Which file names the window offers to open.
#include <string>
#include <string_view>

namespace FileListNames {

// ".mp4", ".mv4", ".mov", ".3gp" or ".jpg", the extension compared in lower case.
bool IsMediaName(std::string_view name);
// The open dialog's filter. Linux names are case-sensitive, so it lists the
// upper-case forms too, and ".jpeg".
std::string OpenDialogFilter();

}  // namespace FileListNames
