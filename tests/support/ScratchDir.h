/*
 * Creates the folder on construction, hands out paths inside it as plain strings, and deletes the
 * whole tree on destruction.
 */
#pragma once
// A unique temporary folder per test, removed when the test ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

class TScratchDir {
 public:
  TScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("veltrano-") + (info ? info->name() : "test");
    // Parameterised test names hold a slash: "Works/0" becomes "Works_0", or mkdtemp would look
    // for a missing parent folder.
    for (char& c : name)
      if (c == '/') c = '_';
    std::string tmpl = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp fills in the X's within tmpl itself; an empty path_ marks failure.
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TScratchDir() {
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
