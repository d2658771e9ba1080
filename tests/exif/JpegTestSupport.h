#pragma once
// Builders and helpers for the JPEG container tests: segments from bytes, a
// unique temporary folder per test, an independent segment splitter, and
// running exiftool.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace jpegtest {

using Bytes = std::vector<uint8_t>;

class TJpegBuilder {
 public:
  TJpegBuilder() { Raw({0xFF, 0xD8}); }
  // A segment with a length field; `declared` overrides the length (-1: real).
  TJpegBuilder& Segment(uint8_t type, const Bytes& payload, int declared = -1) {
    const uint32_t length = declared >= 0 ? uint32_t(declared) : uint32_t(payload.size() + 2);
    Raw({0xFF, type, uint8_t(length >> 8), uint8_t(length)});
    return Raw(payload);
  }
  TJpegBuilder& Segment(uint8_t type, const std::string& payload, int declared = -1) {
    return Segment(type, Bytes(payload.begin(), payload.end()), declared);
  }
  TJpegBuilder& Raw(const Bytes& bytes) {
    FBytes.insert(FBytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // SOF0 of the given size, a minimal scan with entropy-coded bytes, EOI.
  TJpegBuilder& Frame(uint16_t width, uint16_t height) {
    return Segment(0xC0, Bytes{8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
                               uint8_t(width), 1, 1, 0x11, 0});
  }
  TJpegBuilder& Scan() {
    Segment(0xDA, Bytes{1, 1, 0, 0, 0x3F, 0});
    return Raw({0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD0, 0x78, 0xFF, 0xD9});
  }
  const Bytes& Get() const { return FBytes; }

 private:
  Bytes FBytes;
};

inline std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A fresh temporary folder, removed with the object.
class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrano-exif-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    FPath = pattern;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  std::string File(const std::string& name) const { return (FPath / name).string(); }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes the bytes to a file of that name in the folder; its path.
inline std::string Written(const TTempDir& dir, const std::string& name, const Bytes& bytes) {
  const std::string file = dir.File(name);
  WriteFile(file, bytes);
  return file;
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One segment as an independent splitter sees it.
struct TSeg {
  uint8_t Type = 0;
  Bytes Whole;  // marker, length and payload; for SOS everything to the end
};

// Splits a well-formed JPEG into its segments up to and including the scan.
inline std::vector<TSeg> Split(const Bytes& b) {
  std::vector<TSeg> out;
  size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) break;
    const uint8_t type = b[i + 1];
    if (type == 0xDA) {
      out.push_back({type, Bytes(b.begin() + long(i), b.end())});
      break;
    }
    const size_t len = size_t(b[i + 2]) << 8 | b[i + 3];
    const size_t end = std::min(b.size(), i + 2 + len);
    out.push_back({type, Bytes(b.begin() + long(i), b.begin() + long(end))});
    i = end;
  }
  return out;
}

// Runs a command and returns its standard output.
inline std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

}  // namespace jpegtest
