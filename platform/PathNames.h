#pragma once
// The parts of a path as the program names them in its messages and uses
// them for folders: one way for every caller.
#include <string>

// The name without its folder: "c.mp4" of "/a/b/c.mp4"; a path without a
// folder as it is.
std::string BaseName(const std::string& path);
// The folder without a trailing slash: "/a/b" of "/a/b/c.mp4"; "." for a
// name without a folder.
std::string FolderOf(const std::string& path);
