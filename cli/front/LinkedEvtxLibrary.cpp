#include "cli/front/LinkedEvtxLibrary.h"

namespace qv::app {
namespace {

// Constant: the table is laid out by the linker, with nothing to run at start-up.
constexpr EvtxLibrary kLinkedCalls{
    .errorFree = &libevtx_error_free,
    .fileInitialize = &libevtx_file_initialize,
    .fileOpen = &libevtx_file_open,
    .fileClose = &libevtx_file_close,
    .fileFree = &libevtx_file_free,
    .numberOfRecords = &libevtx_file_get_number_of_records,
    .recordByIndex = &libevtx_file_get_record_by_index,
    .recordFree = &libevtx_record_free,
    .recordIdentifier = &libevtx_record_get_identifier,
    .xmlStringSize = &libevtx_record_get_utf16_xml_string_size,
    .xmlString = &libevtx_record_get_utf16_xml_string,
};

}  // namespace

const EvtxLibrary& linkedEvtxLibrary() {
  return kLinkedCalls;
}

}  // namespace qv::app
