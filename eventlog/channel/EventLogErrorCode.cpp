/*
 * Builds the Error values of event-log calls: eventLogError derives the kind from a system code,
 * evtxReaderError from the way the reader process failed. Both keep the code itself, which
 * describeEventLogError later reads.
 */
#include "eventlog/channel/EventLogError.h"

// The error values alone, apart from their texts: the saved-log reader process makes them and links
// nothing of the texts' libraries.

namespace qv {
namespace {

ErrorKind eventLogErrorKind(std::uint32_t code) {
  switch (code) {
    case 2:
    case 3:
    case 1168:
    case 15000:
    case 15007:
    case 15036:
      return ErrorKind::NotFound;
    case 5:
      return ErrorKind::AccessDenied;
    case 995:
    case 1223:
      return ErrorKind::Cancelled;
    case 1460:
      return ErrorKind::TimedOut;
    case 15001:
    case 15008:
    case 15038:
      return ErrorKind::InvalidData;
    case 15009:
      return ErrorKind::Unsupported;
    case 15011:
    case 15012:
      return ErrorKind::FileChanged;
    case kEventUnreadableCode:
      return ErrorKind::InvalidData;
    default:
      // Codes 15014 to 15021 count as invalid data; an unlisted code outside them, such as 15013,
      // becomes a plain I/O error.
      return code >= 15014 && code <= 15021 ? ErrorKind::InvalidData : ErrorKind::IoError;
  }
}

}  // namespace

Error evtxReaderError(std::uint32_t code) {
  const bool limit =
      code == kEvtxReaderCpuCode || code == kEvtxReaderMemoryCode || code == kEvtxReaderSilentCode;
  // The fixed context is what describeEventLogError recognises these errors by.
  return Error{limit ? ErrorKind::LimitExceeded : ErrorKind::InvalidData, code, kEvtxReaderContext};
}

Error eventLogError(std::uint32_t code, const char* context) {
  return Error{eventLogErrorKind(code), code, context};
}

}  // namespace qv
