#pragma once
// What the photo benchmarks share: timing, the sample folder, the JPEG files
// of a folder, running a peer tool, and splitting a file list into command
// lines that fit the system's limit.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace photobench {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The camera photos kept with the tests.
inline std::string DefaultSamples() {
  // The program stands in <tree>/<build>/bench/; the photos in <tree>/tests/data.
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const fs::path tree = exe.parent_path().parent_path().parent_path();
  return (tree / "tests" / "data" / "samples" / "jpeg").string();
}

inline bool IsJpeg(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".jpg" || ext == ".jpeg";
}

inline std::vector<std::string> JpegsIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && IsJpeg(e.path())) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Runs argv with stdout and stderr to /dev/null; false when it cannot start.
inline bool Run(const std::vector<std::string>& args, int& exitCode) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitCode != 127;
}

// The files in groups whose argument bytes stay well inside the system's
// limit for one command line (the environment takes its share too).
inline std::vector<std::vector<std::string>> Batches(const std::vector<std::string>& files) {
  long limit = sysconf(_SC_ARG_MAX);
  if (limit <= 0) limit = 128 * 1024;
  size_t envBytes = 0;
  for (char** e = environ; *e; ++e) envBytes += std::char_traits<char>::length(*e) + 1 + sizeof(char*);
  const size_t budget = static_cast<size_t>(limit) / 2 > envBytes + 4096
                            ? static_cast<size_t>(limit) / 2 - envBytes - 4096
                            : 4096;
  std::vector<std::vector<std::string>> out(1);
  size_t used = 0;
  for (const auto& f : files) {
    const size_t need = f.size() + 1 + sizeof(char*);
    if (!out.back().empty() && used + need > budget) {
      out.emplace_back();
      used = 0;
    }
    out.back().push_back(f);
    used += need;
  }
  return out;
}

}  // namespace photobench
