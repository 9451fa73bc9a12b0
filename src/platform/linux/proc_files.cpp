#include "platform/linux/proc_files.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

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

int ProcFiles::StatAt(int dirFd, const char* path, struct stat* status) const {
  return ::fstatat(dirFd, path, status, 0);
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
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace proclist
