#pragma once
// A read-only map of part of a file, for a reader that would otherwise copy the pages out with read(): the
// copy costs more than counting the bytes. A file cut short while it is mapped would end the process with
// SIGBUS at the first page past its new end. Here the signal is caught instead: the rest of the window
// reads as zeros, damaged() says so, and the reader drops what it read and reads the range again, which
// reports the shorter file as read() does.

#include <cstdint>
#include <optional>

namespace qv {

class MappedWindow {
 public:
  // [offset, offset + length) of the file open as `fd`, when its pages are in the page cache; none when
  // they are not (read() reads ahead of a cold file better than faults do), when the system will not map
  // the file, or when a fault in the window could not be caught (another handler holds SIGBUS, or every
  // guard is taken).
  static std::optional<MappedWindow> mapResident(int fd, std::uint64_t offset, std::uint64_t length);

  MappedWindow(MappedWindow&& other) noexcept;
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;
  MappedWindow& operator=(MappedWindow&&) = delete;
  ~MappedWindow();

  // The byte at the window's offset, with size() bytes from there on.
  const std::uint8_t* data() const { return data_; }
  std::uint64_t size() const { return size_; }
  // True once a page of the window could not be read on any thread (the file was cut below it, or the
  // device failed), or when the file now ends inside the window: what was read from the window may hold
  // zeros in place of the file's bytes. Asked once the reading is done.
  bool damaged() const;

 private:
  MappedWindow(int guard, int fd, std::uint8_t* base, std::uint64_t mappedBytes, std::uint64_t offset,
               std::uint64_t skip, std::uint64_t size);

  int guard_;
  int fd_;
  std::uint8_t* base_;
  std::uint64_t mappedBytes_;
  std::uint64_t offset_;
  const std::uint8_t* data_;
  std::uint64_t size_;
};

}  // namespace qv
