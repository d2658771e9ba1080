/*
 * Gives a test a place on disk and helpers that read and write whole files in binary mode, so that
 * line ends and high bytes can be compared exactly.
 */
#pragma once
// A unique temporary folder per test, removed at the end of the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

class TTempFolder {
 public:
  TTempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("veltrano-") + (info ? info->name() : "test");
    // Names of parameterized tests contain a slash, which would otherwise act as a folder
    // separator in the path.
    for (char& c : name)
      if (c == '/') c = '_';
    std::string tmpl = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp fills in the six X within tmpl itself, so tmpl holds the real path afterwards.
    FPath = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TTempFolder() {
    // With an error code, remove_all reports a failed removal without throwing out of the
    // destructor.
    std::error_code ec;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, ec);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  std::string File(const std::string& name) const { return FPath + "/" + name; }
  const std::string& Path() const { return FPath; }

  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }

 private:
  std::string FPath;
};
