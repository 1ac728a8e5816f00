#pragma once
// libevtx, loaded by the reader when it starts rather than linked into every program. The command-line
// front, which reads small logs itself, carries a copy of its own instead (cli/start/LinkedEvtxLibrary.h):
// loading the shared library and binding its few thousand symbols took a small log's query a sixth of
// its time, and every other command would pay for linking it.

#include <libevtx/features.h>
#undef LIBEVTX_HAVE_BFIO  // files are opened by path: the file-handle calls need headers Debian ships apart
#include <libevtx.h>

namespace qv {

struct EvtxLibrary {
  decltype(&libevtx_error_free) errorFree = nullptr;
  decltype(&libevtx_file_initialize) fileInitialize = nullptr;
  decltype(&libevtx_file_open) fileOpen = nullptr;
  decltype(&libevtx_file_close) fileClose = nullptr;
  decltype(&libevtx_file_free) fileFree = nullptr;
  decltype(&libevtx_file_get_number_of_records) numberOfRecords = nullptr;
  decltype(&libevtx_file_get_record_by_index) recordByIndex = nullptr;
  decltype(&libevtx_record_free) recordFree = nullptr;
  decltype(&libevtx_record_get_identifier) recordIdentifier = nullptr;
  decltype(&libevtx_record_get_utf16_xml_string_size) xmlStringSize = nullptr;
  decltype(&libevtx_record_get_utf16_xml_string) xmlString = nullptr;
};

// The library, loaded on the first call and kept; null when it is not installed or lacks a call. Once
// `useEvtxLibrary` was called, the calls it was given.
const EvtxLibrary* evtxLibrary();

// Reads with `calls` in place of the shared library from now on; `calls` lives as long as the process.
void useEvtxLibrary(const EvtxLibrary& calls);

}  // namespace qv
