#pragma once
// The error record of every fallible operation, and its texts for people.

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

namespace qv {

enum class ErrorKind : std::uint8_t {
  NotFound = 0,
  AccessDenied = 1,
  SharingViolation = 2,
  IoError = 3,
  FileChanged = 4,
  InvalidArgument = 5,
  InvalidData = 6,
  Cancelled = 7,
  TimedOut = 8,
  Unsupported = 9,
  Internal = 10,
  LimitExceeded = 11,
  ShareBusy = 12,
  ForensicRefused = 13,
  // A FIFO, socket or device named where a log file is wanted.
  NotRegularFile = 14,
  // A folder named where a file is wanted.
  IsFolder = 15,
};

// Codes from here up are failure codes of the program's own engines (the regular-expression engine
// keeps its match failures there), never errno values: they have no system message.
inline constexpr std::uint32_t kEngineCodeBase = 0x8000'0000u;

// Plain and copied by value. `code` is the errno of the failed system call, an engine's own code
// (kEngineCodeBase and up), or 0 when the program found the failure itself; `context` is always a
// string literal naming the step.
struct Error {
  ErrorKind kind = ErrorKind::Internal;
  std::uint32_t code = 0;
  const char* context = "";

  // Contexts compare by their text: the same literal may live at two addresses in two files.
  friend bool operator==(const Error& a, const Error& b) {
    return a.kind == b.kind && a.code == b.code &&
           (a.context == b.context ||
            (a.context != nullptr && b.context != nullptr && std::strcmp(a.context, b.context) == 0));
  }
};

// "{kind, code, context}" for test failures and logs.
std::ostream& operator<<(std::ostream& out, const Error& error);

inline Error makeError(ErrorKind kind, const char* context, std::uint32_t code = 0) {
  return Error{kind, code, context};
}

// Reads errno once; call it right after the failing system call.
Error lastError(const char* context);
Error errorFromCode(int errnoValue, const char* context);
ErrorKind errorKindFromErrno(int errnoValue);

// Short lower-case reason without a final period, for use inside a sentence.
std::u16string_view errorKindText(ErrorKind kind);
// The error for people: the system's message for its code, else the kind's text; Forensic Mode
// refusals read the session's own sentence.
std::u16string errorText(const Error& error);

}  // namespace qv
