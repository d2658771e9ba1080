#pragma once
// A fuzzer's input as a file: its first byte picks the kind (the name's
// extension, which the loader goes by), the rest are the file's bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Writes the input to `folder` + "/" + `stem` + the extension, in a folder
// of this process's own under /dev/shm (memory: the fuzzers write every
// input); returns the path, or an empty one for an empty input.
inline std::string WriteFuzzInput(const uint8_t* data, size_t size, const std::string& stem,
                                  std::string* folder = nullptr) {
  if (size < 1) return {};
  static const char* kExtension[] = {".mp4", ".mov", ".3gp", ".jpg"};
  const std::string dir = "/dev/shm/veltrano-fuzz-" + std::to_string(::getpid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) std::abort();
  if (folder) *folder = dir;
  const std::string name = dir + "/" + stem + kExtension[data[0] % 4];
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f || std::fwrite(data + 1, 1, size - 1, f) != size - 1 || std::fclose(f) != 0) std::abort();
  return name;
}

// The fuzzer's verdict on something the program must never do.
[[noreturn]] inline void FuzzFault(const std::string& what) {
  std::fprintf(stderr, "fault: %s\n", what.c_str());
  std::abort();
}
