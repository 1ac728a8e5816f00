/*
 * Binds the libevtx calls at run time and hands out one table of them to the whole process. A
 * table given by the program goes first; otherwise the shared library is loaded on the first
 * request, and the outcome, good or bad, is kept.
 */
#include "eventlog/evtx/EvtxLibrary.h"

#include <dlfcn.h>

#include <optional>

#include "eventlog/evtx/EvtxReaderLimits.h"

namespace qv {
namespace {

template <typename Call>
bool bindEvtxCall(void* handle, const char* name, Call& call) {
  call = reinterpret_cast<Call>(::dlsym(handle, name));
  return call != nullptr;
}

std::optional<EvtxLibrary> loadEvtxLibrary() {
  void* handle = ::dlopen(kEvtxLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::nullopt;
  EvtxLibrary library;
  // The chain stops at the first name not found, so a table is handed out complete or not at all.
  const bool bound =
      bindEvtxCall(handle, "libevtx_error_free", library.errorFree) &&
      bindEvtxCall(handle, "libevtx_file_initialize", library.fileInitialize) &&
      bindEvtxCall(handle, "libevtx_file_open", library.fileOpen) &&
      bindEvtxCall(handle, "libevtx_file_close", library.fileClose) &&
      bindEvtxCall(handle, "libevtx_file_free", library.fileFree) &&
      bindEvtxCall(handle, "libevtx_file_get_number_of_records", library.numberOfRecords) &&
      bindEvtxCall(handle, "libevtx_file_get_record_by_index", library.recordByIndex) &&
      bindEvtxCall(handle, "libevtx_record_free", library.recordFree) &&
      bindEvtxCall(handle, "libevtx_record_get_identifier", library.recordIdentifier) &&
      bindEvtxCall(handle, "libevtx_record_get_utf16_xml_string_size", library.xmlStringSize) &&
      bindEvtxCall(handle, "libevtx_record_get_utf16_xml_string", library.xmlString);
  if (!bound) {
    ::dlclose(handle);
    return std::nullopt;
  }
  return library;  // the handle stays open for the process's life
}

const EvtxLibrary* usedInstead = nullptr;

}  // namespace

const EvtxLibrary* evtxLibrary() {
  // Asked before the static below is reached, so a table set early enough keeps the shared library
  // from being loaded.
  if (usedInstead != nullptr) return usedInstead;
  // Initialised once even when threads meet here; a failed load stays an empty optional and is not
  // tried again.
  static const std::optional<EvtxLibrary> library = loadEvtxLibrary();
  return library ? &*library : nullptr;
}

void useEvtxLibrary(const EvtxLibrary& calls) {
  usedInstead = &calls;
}

}  // namespace qv
