/*
 * Turns errno values into Error records and Error records into text. On the way in, the errno is
 * sorted into a broad kind and also kept as the code. On the way out, errorText prefers the
 * system's message for that code and falls back to the kind's wording, so the detail lost in the
 * sorting still reaches the reader.
 */
#include "core/base/Error.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"

namespace qv {

// Linux has no mandatory sharing or byte-range locks, so no errno stands for a sharing violation; EAGAIN
// (the value of EWOULDBLOCK) mostly reports a non-blocking call that would have to wait.
ErrorKind errorKindFromErrno(int errnoValue) {
  // A path through a non-folder or with too long a name cannot lead to a file, so both count as
  // not found. Values not listed become IoError and stay distinguishable by their code.
  switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return ErrorKind::NotFound;
    case EACCES:
    case EPERM:
      return ErrorKind::AccessDenied;
    case ECANCELED:
      return ErrorKind::Cancelled;
    case ETIMEDOUT:
      return ErrorKind::TimedOut;
    default:
      return ErrorKind::IoError;
  }
}

// The context pointer is stored as it is, without a copy of the text, so the text must outlive the
// Error.
Error errorFromCode(int errnoValue, const char* context) {
  return Error{errorKindFromErrno(errnoValue), static_cast<std::uint32_t>(errnoValue), context};
}

Error lastError(const char* context) {
  return errorFromCode(errno, context);
}

std::u16string_view errorKindText(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NotFound:
      return u"not found";
    case ErrorKind::AccessDenied:
      return u"access denied";
    case ErrorKind::SharingViolation:
      return u"in use by another process";
    case ErrorKind::IoError:
      return u"I/O error";
    case ErrorKind::FileChanged:
      return u"file changed while reading";
    case ErrorKind::InvalidArgument:
      return u"invalid argument";
    case ErrorKind::InvalidData:
      return u"invalid data";
    case ErrorKind::Cancelled:
      return u"cancelled";
    case ErrorKind::TimedOut:
      return u"timed out";
    case ErrorKind::Unsupported:
      return u"unsupported";
    case ErrorKind::Internal:
      return u"internal error";
    case ErrorKind::LimitExceeded:
      return u"limit exceeded";
    case ErrorKind::ShareBusy:
      return u"still being read from the network share";
    case ErrorKind::ForensicRefused:
      return u"not written: Forensic Mode";
    case ErrorKind::NotRegularFile:
      return u"not a regular file";
    case ErrorKind::IsFolder:
      return u"a folder, not a file";
  }
  // Reached only by a value outside the enum. The switch has no default, which lets compilers warn
  // when a new kind has no text.
  return u"unknown error";
}

namespace {

std::u16string forensicRefusalText() {
  const ForensicSession& session = forensicSession();
  if (session.hasOutputRoot) {
    return u"not written - Forensic Mode: output is restricted to " + session.outputRoot;
  }
  return u"not written - Forensic Mode (memory only): Varnek saves nothing on this computer (start it "
         u"with --output-root <folder> to save Evidence and reports there)";
}

std::u16string systemMessage(std::uint32_t code) {
  // Must come before the casts to int below, where such a code would turn negative.
  if (code >= kEngineCodeBase) return {};
  // glibc makes up "Unknown error N" for a value it has no name for: that is no message.
  if (strerrorname_np(static_cast<int>(code)) == nullptr) return {};
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  if (text == nullptr || *text == '\0') return {};
  std::string_view message(text);
  // Trailing periods, spaces and line ends go, so that the message can stand inside a sentence.
  while (!message.empty()) {
    char last = message.back();
    if (last != '\n' && last != '\r' && last != ' ' && last != '.') break;
    message.remove_suffix(1);
  }
  return utf8ToUtf16(message);
}

}  // namespace

// The kind is widened because a stream would print its 8-bit type as a character.
std::ostream& operator<<(std::ostream& out, const Error& error) {
  return out << '{' << static_cast<unsigned>(error.kind) << ", " << error.code << ", \""
             << (error.context != nullptr ? error.context : "") << "\"}";
}

std::u16string errorText(const Error& error) {
  // Tested before the code, so a refusal shows the session's sentence even if it carries an errno.
  if (error.kind == ErrorKind::ForensicRefused) return forensicRefusalText();
  // With ENOSPC the text is "No space left on device"; with code 0 the same IoError reads "I/O
  // error".
  if (error.code != 0) {
    std::u16string message = systemMessage(error.code);
    if (!message.empty()) return message;
  }
  return std::u16string(errorKindText(error.kind));
}

}  // namespace qv
