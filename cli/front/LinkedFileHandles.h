#pragma once
// The file handles the front's linked libevtx reads through. The library's archive reads files by the
// calls of libbfio, a separate shared library of a few thousand symbols; these are the few calls it makes,
// answered here with plain reads of a file opened for reading, so that the front loads nothing for them.
// Each returns as libbfio's does: 1 (or a count or an offset) on success, -1 on a failure, which the
// library then reports in its own error; `libbfio_handle_is_open` answers 1 or 0.

#include <cstddef>
#include <cstdint>

extern "C" {

// Opaque to the library, as libbfio's own are.
typedef std::intptr_t libbfio_handle_t;
typedef std::intptr_t libbfio_error_t;

// The only access the front asks for: reading.
inline constexpr int kLinkedFileReadAccess = 0x01;

int libbfio_file_initialize(libbfio_handle_t** handle, libbfio_error_t** error);
int libbfio_file_set_name(libbfio_handle_t* handle, const char* name, std::size_t nameLength,
                          libbfio_error_t** error);
int libbfio_handle_open(libbfio_handle_t* handle, int accessFlags, libbfio_error_t** error);
int libbfio_handle_close(libbfio_handle_t* handle, libbfio_error_t** error);
int libbfio_handle_free(libbfio_handle_t** handle, libbfio_error_t** error);
// A handle of the same file, open where the source is.
int libbfio_handle_clone(libbfio_handle_t** destination, libbfio_handle_t* source, libbfio_error_t** error);
int libbfio_handle_is_open(libbfio_handle_t* handle, libbfio_error_t** error);
// A handle opened on demand opens its file at its first use.
int libbfio_handle_set_open_on_demand(libbfio_handle_t* handle, std::uint8_t openOnDemand,
                                      libbfio_error_t** error);
int libbfio_handle_get_size(libbfio_handle_t* handle, std::uint64_t* size, libbfio_error_t** error);
// Reads up to `size` bytes at the handle's offset and moves it on: fewer only at the end of the file.
std::int64_t libbfio_handle_read_buffer(libbfio_handle_t* handle, std::uint8_t* buffer, std::size_t size,
                                        libbfio_error_t** error);
std::int64_t libbfio_handle_seek_offset(libbfio_handle_t* handle, std::int64_t offset, int whence,
                                        libbfio_error_t** error);
}
