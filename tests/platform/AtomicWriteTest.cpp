// Reading a whole settings or table file: a name that holds no regular file
// (a folder, a named pipe) fails at once, as an unreadable file does,
// instead of waiting for a writer that never comes.
#include "platform/AtomicWrite.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "TempFolder.h"
#include "platform/IniFile.h"
#include "platform/TabTable.h"

namespace {

// Runs `read` and returns what it gave; a read still waiting after a few
// seconds is let go by a writer that opens and closes the pipe, and fails.
bool ReadsAtOnce(const std::string& path, const std::function<bool()>& read) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return done.get();
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  done.wait();
  ADD_FAILURE() << "the read of " << path << " waited for a writer";
  return false;
}

}  // namespace

TEST(ReadWholeFile, ANameThatHoldsNoRegularFileFailsAtOnce) {
  TTempFolder tmp;
  const std::string pipe = tmp.File("pipe"), folder = tmp.File("folder");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  for (const std::string& path : {pipe, folder}) {
    SCOPED_TRACE(path);
    bool missing = true;
    std::string bytes = "old";
    EXPECT_FALSE(ReadsAtOnce(path, [&] { return ReadWholeFile(path, bytes, &missing); }));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(bytes.empty());
    // The settings file and the data tables read through it.
    TIniFile ini(path);
    EXPECT_FALSE(ReadsAtOnce(path, [&] { return ini.Load(); }));
    TabTable::TTable table;
    EXPECT_FALSE(ReadsAtOnce(path, [&] { return TabTable::LoadFile(path, table); }));
  }
  // A regular file still reads whole.
  const std::string file = tmp.File("kordalix.ini");
  TTempFolder::Write(file, "[Misc]\r\nVolume=7\r\n");
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "[Misc]\r\nVolume=7\r\n");
}
