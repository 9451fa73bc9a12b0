/*
 * Passes a scan's file operations straight to Linux system calls and builds a whole-file read on
 * top of them. Failures stay in errno, so a caller must take it before making another call.
 * ReadFromStart reads through the ProcFiles it is given, so a substitute's errors take the same
 * path as the kernel's.
 */
#include "platform/linux/proc_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace proclist {

int ProcFiles::OpenAt(int dirFd, const char* path, int flags) const {
  return ::openat(dirFd, path, flags);
}

ssize_t ProcFiles::ReadAt(int fd, void* buffer, std::size_t length, off_t offset) const {
  return ::pread(fd, buffer, length, offset);
}

ssize_t ProcFiles::ReadLinkAt(int dirFd, const char* path, char* buffer, std::size_t length) const {
  return ::readlinkat(dirFd, path, buffer, length);
}

int ProcFiles::StatxAt(int dirFd, const char* path, int flags, unsigned mask,
                       struct statx* status) const {
  return ::statx(dirFd, path, flags, mask, status);
}

off_t ProcFiles::Seek(int fd, off_t offset, int whence) const {
  return ::lseek(fd, offset, whence);
}

ssize_t ProcFiles::ReadDirectory(int fd, void* buffer, std::size_t length) const {
  return ::getdents64(fd, buffer, length);
}

bool ProcFiles::IsProcFileSystem(int fd) const {
  struct statfs fileSystem {};
  return ::fstatfs(fd, &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
}

const ProcFiles& ProcFiles::System() {
  static const ProcFiles files;
  return files;
}

void FileDescriptor::Reset() {
  // The member becomes -1 before the close, so a second Reset or the destructor cannot close a
  // reused number.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

ProcessPath::ProcessPath(std::uint32_t processId, std::string_view file) {
  // Ten digits, a slash, the longest file name read ("cmdline") and the NUL fit.
  char* end = std::to_chars(text_.data(), text_.data() + 10, processId).ptr;
  *end++ = '/';
  // Of 24 bytes, 12 are set aside (ten digits, slash, NUL); a name over 12 characters is cut.
  end = std::copy_n(file.begin(), std::min(file.size(), text_.size() - 12), end);
  *end = '\0';
}

ReadResult ReadFromStart(const ProcFiles& files, int fd, std::span<char> buffer, ReadStop stop) {
  ReadResult result;
  while (result.length < buffer.size()) {
    const ssize_t got =
        files.ReadAt(fd, buffer.data() + result.length, buffer.size() - result.length,
                     static_cast<off_t>(result.length));
    if (got < 0) {
      if (errno == EINTR) continue;
      // Bytes from earlier rounds are dropped: an error comes with length 0.
      return {.error = errno};
    }
    if (got == 0) break;
    result.length += static_cast<std::size_t>(got);
    // `stop` never sees empty text, which LineRead's back() relies on.
    if (stop(std::string_view(buffer.data(), result.length))) break;
  }
  // A full buffer is no error; ReadProcess compares the length to detect an overlong `stat`.
  return result;
}

}  // namespace proclist
