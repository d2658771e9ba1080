#pragma once
// Reads and writes that go on until every byte is moved: the kernel may
// move fewer than asked (a signal, a pipe, a large count), and EINTR is
// tried again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct stat;

// Reads up to `count` bytes at `offset` (pread); returns how many arrived,
// fewer only where the file ends, or -1 with errno on a read error.
int64_t ReadFullAt(int fd, void* buffer, size_t count, int64_t offset);
// The whole file open at `fd`, from its start, into `bytes` (on past the
// size fstat gave, should the file have grown); false with errno on a read
// error.
bool ReadWholeFd(int fd, std::vector<uint8_t>& bytes);
bool ReadWholeFd(int fd, std::string& bytes);
// Writes all `count` bytes at the file position (write); false with errno
// when that fails (ENOSPC for a write that moves nothing).
bool WriteFull(int fd, const void* buffer, size_t count);

// Opens a file to read (O_RDONLY | O_CLOEXEC) without waiting: the open of
// a named pipe waits for a writer. Only a regular file is kept open (its
// fstat in *info when given); for anything else (a folder, a pipe, a
// device) -1 with errno EISDIR for a folder and ENXIO for the rest; -1 with
// the open's errno when it fails.
int OpenRegularFileToRead(const std::string& path, struct stat* info = nullptr);
// The reason OpenRegularFileToRead gave, as a file error message ("what
// name: reason"); ENXIO reads "not a regular file".
std::string OpenFailureText(std::string_view what, const std::string& name, int err);

// The system's text of the error number `err`; unlike strerror it may be
// called from several threads at once (photo copies are made on workers).
std::string ErrorText(int err);
// "what name: reason" for the error number `err` (ErrorText), the form every
// file error message takes.
std::string ErrnoText(std::string_view what, const std::string& name, int err);

// A read fault for tests: while a hook is set, ReadFullAt asks it before each
// read and fails with the errno it returns (0: the read goes on). Null
// removes it.
using TReadFaultHook = int (*)(int fd, int64_t offset, size_t count);
void SetReadFaultHook(TReadFaultHook hook);

// A write fault for tests (a disk that fills up): while a hook is set, every
// write of file data (WriteFull, the model's file streams and file copies)
// asks it first with the descriptor and the count and fails with the errno it
// returns (0: the write goes on). Null removes it.
using TWriteFaultHook = int (*)(int fd, size_t count);
void SetWriteFaultHook(TWriteFaultHook hook);
// The hook's answer for a write of `count` bytes to `fd`; 0 without a hook.
int WriteFault(int fd, size_t count);
