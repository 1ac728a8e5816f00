/*
 * Implements the file handle calls of libbfio over plain POSIX reads. The C functions check their
 * pointers, cast the opaque handle to a `LinkedFileHandle` and turn its result into the return
 * codes the library expects. Each handle owns one descriptor and keeps its own read offset, which
 * reads and seeks move. A caller initializes a handle, names the file, opens it, reads, and frees
 * it at the end; the error arguments are left untouched throughout.
 */
#include "cli/front/LinkedFileHandles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

namespace {

class LinkedFileHandle {
 public:
  std::string name;
  // Remembered from the last successful open, or copied by a clone, so that `ready` can open the
  // file again. The initial 0 is refused by `open`, so opening on demand works only once one of
  // those has set it.
  int accessFlags = 0;
  bool openOnDemand = false;

  ~LinkedFileHandle() { close(); }

  bool isOpen() const { return fd_ >= 0; }

  // Opening an open handle succeeds without moving its offset; a fresh open starts again at 0. A
  // failed open leaves the remembered flags and offset as they were.
  bool open(int flags) {
    // Only reading: nothing the front reads may change the file.
    if (flags != kLinkedFileReadAccess || name.empty()) return false;
    if (isOpen()) return true;
    int fd;
    do {
      // O_CLOEXEC keeps the descriptor out of a program this process later becomes.
      fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    fd_ = fd;
    accessFlags = flags;
    offset_ = 0;
    return true;
  }

  void close() {
    if (isOpen()) ::close(fd_);
    // Resetting to -1 makes a second close, or the destructor after a close, do nothing. Flags and
    // name stay for a later open on demand.
    fd_ = -1;
  }

  // Open for use: opened now where the handle opens on demand.
  bool ready() { return isOpen() || (openOnDemand && open(accessFlags)); }

  std::int64_t size() {
    struct stat facts {};
    if (!ready() || ::fstat(fd_, &facts) != 0) return -1;
    return facts.st_size;
  }

  // Fills the buffer across short reads, so fewer bytes than asked means the end of the file. At
  // offset 4096 with 1000 bytes wanted, reads of 600 and 400 return 1000 and leave the offset at
  // 5096. A failure part way returns -1 and keeps the offset, though the buffer may already be
  // partly filled.
  std::int64_t read(std::uint8_t* buffer, std::size_t count) {
    if (!ready()) return -1;
    std::size_t done = 0;
    while (done < count) {
      // `pread` takes its position from `offset_ + done`, so the descriptor's own position plays
      // no part.
      const ssize_t got = ::pread(fd_, buffer + done, count - done, offset_ + static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    offset_ += static_cast<off_t>(done);
    return static_cast<std::int64_t>(done);
  }

  std::int64_t seek(std::int64_t offset, int whence) {
    // Must come before the offset is worked out: an open on demand sets `offset_` to 0 and would
    // undo a seek made earlier.
    if (!ready()) return -1;
    std::int64_t base = 0;
    if (whence == SEEK_CUR) {
      base = offset_;
    } else if (whence == SEEK_END) {
      base = size();
      if (base < 0) return -1;
    } else if (whence != SEEK_SET) {
      return -1;
    }
    // Refuses a target below 0 or above INT64_MAX, testing by subtraction so that the sum cannot
    // overflow. In a file of 1000 bytes, -200 from the end gives 800 and -1200 is refused. A
    // target past the end is allowed, and a read there returns 0.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset)) return -1;
    offset_ = base + offset;
    return offset_;
  }

 private:
  int fd_ = -1;
  off_t offset_ = 0;
};

LinkedFileHandle* handleOf(libbfio_handle_t* handle) {
  return reinterpret_cast<LinkedFileHandle*>(handle);
}

libbfio_handle_t* asHandle(LinkedFileHandle* handle) {
  return reinterpret_cast<libbfio_handle_t*>(handle);
}

}  // namespace

// Called from C: nothing may throw out of these, so an allocation that fails is a failed call.
extern "C" {

int libbfio_file_initialize(libbfio_handle_t** handle, libbfio_error_t** /*error*/) {
  // A handle that already points somewhere is refused, so an existing object is not overwritten
  // and leaked.
  if (handle == nullptr || *handle != nullptr) return -1;
  auto* made = new (std::nothrow) LinkedFileHandle;
  if (made == nullptr) return -1;
  *handle = asHandle(made);
  return 1;
}

int libbfio_file_set_name(libbfio_handle_t* handle, const char* name, std::size_t nameLength,
                          libbfio_error_t** /*error*/) {
  if (handle == nullptr || name == nullptr || nameLength == 0) return -1;
  try {
    // Copies exactly `nameLength` bytes, so the name needs no terminator. A file that is already
    // open stays the one being read.
    handleOf(handle)->name.assign(name, nameLength);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 1;
}

int libbfio_handle_open(libbfio_handle_t* handle, int accessFlags, libbfio_error_t** /*error*/) {
  if (handle == nullptr) return -1;
  return handleOf(handle)->open(accessFlags) ? 1 : -1;
}

int libbfio_handle_close(libbfio_handle_t* handle, libbfio_error_t** /*error*/) {
  if (handle == nullptr) return -1;
  handleOf(handle)->close();
  // Success is 0 here, not 1, also for a handle that was not open.
  return 0;
}

int libbfio_handle_free(libbfio_handle_t** handle, libbfio_error_t** /*error*/) {
  if (handle == nullptr) return -1;
  // The destructor closes the descriptor. Deleting null does nothing, so freeing an already freed
  // handle succeeds.
  delete handleOf(*handle);
  *handle = nullptr;
  return 1;
}

int libbfio_handle_clone(libbfio_handle_t** destination, libbfio_handle_t* source,
                         libbfio_error_t** /*error*/) {
  if (destination == nullptr || *destination != nullptr || source == nullptr) return -1;
  const LinkedFileHandle& from = *handleOf(source);
  auto* made = new (std::nothrow) LinkedFileHandle;
  if (made == nullptr) return -1;
  try {
    made->name = from.name;
  } catch (const std::bad_alloc&) {
    delete made;
    return -1;
  }
  made->accessFlags = from.accessFlags;
  made->openOnDemand = from.openOnDemand;
  // The clone opens the name anew instead of sharing the descriptor, so each handle can be closed
  // on its own. Its offset starts at 0, wherever the source stands.
  if (from.isOpen() && !made->open(from.accessFlags)) {
    delete made;
    return -1;
  }
  *destination = asHandle(made);
  return 1;
}

int libbfio_handle_is_open(libbfio_handle_t* handle, libbfio_error_t** /*error*/) {
  if (handle == nullptr) return -1;
  return handleOf(handle)->isOpen() ? 1 : 0;
}

int libbfio_handle_set_open_on_demand(libbfio_handle_t* handle, std::uint8_t openOnDemand,
                                      libbfio_error_t** /*error*/) {
  if (handle == nullptr) return -1;
  handleOf(handle)->openOnDemand = openOnDemand != 0;
  return 1;
}

int libbfio_handle_get_size(libbfio_handle_t* handle, std::uint64_t* size, libbfio_error_t** /*error*/) {
  if (handle == nullptr || size == nullptr) return -1;
  const std::int64_t bytes = handleOf(handle)->size();
  if (bytes < 0) return -1;
  *size = static_cast<std::uint64_t>(bytes);
  return 1;
}

std::int64_t libbfio_handle_read_buffer(libbfio_handle_t* handle, std::uint8_t* buffer, std::size_t size,
                                        libbfio_error_t** /*error*/) {
  // The size limit lets the byte count fit the signed return value. A null buffer is accepted for
  // a read of 0 bytes.
  if (handle == nullptr || (buffer == nullptr && size > 0) || size > static_cast<std::size_t>(SSIZE_MAX))
    return -1;
  return handleOf(handle)->read(buffer, size);
}

std::int64_t libbfio_handle_seek_offset(libbfio_handle_t* handle, std::int64_t offset, int whence,
                                        libbfio_error_t** /*error*/) {
  if (handle == nullptr) return -1;
  return handleOf(handle)->seek(offset, whence);
}

}  // extern "C"
