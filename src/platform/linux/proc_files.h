// The file-system calls the /proc scan makes, behind one small interface:
// the system's own calls in the program, any of them failing with a chosen
// errno in the tests. With them, the few things every reader of /proc
// needs: an owned descriptor, a process's path, a whole read.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace proclist {

// Each call returns what the system call returns: -1 with errno set on failure.
class ProcFiles {
 public:
  virtual ~ProcFiles() = default;
  virtual int OpenAt(int dirFd, const char* path, int flags) const;
  // pread(2): a file kept open is read again from its start.
  virtual ssize_t ReadAt(int fd, void* buffer, std::size_t length, off_t offset) const;
  virtual ssize_t ReadLinkAt(int dirFd, const char* path, char* buffer, std::size_t length) const;
  // statx(2). On a process's `exe` link it follows the kernel's own link to
  // the running file (no path is walked), and with AT_STATX_DONT_SYNC no
  // network or FUSE file system is asked for fresh attributes.
  virtual int StatxAt(int dirFd, const char* path, int flags, unsigned mask,
                      struct statx* status) const;
  // lseek(2): a directory is listed again from its start.
  virtual off_t Seek(int fd, off_t offset, int whence) const;
  // getdents64(2): the next entries of the open directory `fd`.
  virtual ssize_t ReadDirectory(int fd, void* buffer, std::size_t length) const;
  // Whether `fd` is a directory of a mounted proc file system.
  virtual bool IsProcFileSystem(int fd) const;
  // Whether a file kept open reads as its process is now when it is read
  // again from its start, as procfs writes its files anew at each read;
  // plain files (a test's tree) keep what they held.
  virtual bool KeptFilesReadCurrent() const { return true; }

  // The system's calls.
  static const ProcFiles& System();
};

// Owns a file descriptor; closes it when it goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  void Reset();

 private:
  int fd_ = -1;
};

// "<pid>/<file>", NUL-terminated, for a call relative to the /proc root.
class ProcessPath {
 public:
  ProcessPath(std::uint32_t processId, std::string_view file);
  const char* c_str() const { return text_.data(); }

 private:
  std::array<char, 24> text_{};
};

// The bytes a read gave, or the errno of the open or read that failed.
struct ReadResult {
  std::size_t length = 0;
  int error = 0;
};

// When a read has all it needs, from the bytes read so far: it then saves
// the read that would only report the end of the file.
using ReadStop = bool (*)(std::string_view read);

// Reads the open `fd` from its start into `buffer` until the end of the
// file, until the buffer is full, or until `stop` says so.
ReadResult ReadFromStart(const ProcFiles& files, int fd, std::span<char> buffer, ReadStop stop);

}  // namespace proclist
