#pragma once
// libevtx, loaded by the reader when it starts rather than linked into every program: the command-line
// front, which reads small logs itself, would otherwise pay for loading it on every other command.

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

// The library, loaded on the first call and kept; null when it is not installed or lacks a call.
const EvtxLibrary* evtxLibrary();

}  // namespace qv
