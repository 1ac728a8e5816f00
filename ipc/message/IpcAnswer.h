#pragma once
// The answer to one query, shared by the pipe server thread that waits for it and the window that
// gives it. Whoever comes second loses: an answer after the server gave up is ignored.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The answer of a window that carried out a change of favourites or monitored files; any other answer
// is the reason it did not.
inline constexpr std::string_view kIpcCarriedOut = "done";
// The answer of a window that made such a change but could not save it: this prefix and the errno of
// the failed write in decimal (0 when no system call failed).
inline constexpr std::string_view kIpcNotSaved = "not saved:";
std::string ipcNotSavedAnswer(std::uint32_t errorCode);
// The errno of a not-saved answer; nothing for any other answer.
std::optional<std::uint32_t> ipcNotSavedCode(std::string_view answer);
// The answer of a window that is closing: it takes nothing more.
inline constexpr std::string_view kIpcClosing = "closing";

class IpcAnswer {
 public:
  // Stores the UTF-8 text and wakes the waiters, unless an answer (or the abandonment) came first.
  void set(std::string text);
  // Waits up to `ms` for the answer; true with the text copied out when it came.
  bool waitFor(std::chrono::milliseconds ms, std::string& text);
  // The server gave up waiting: a later set is ignored. False, and nothing abandoned, when the answer
  // came or was claimed first; a claimed answer is then still to come.
  bool abandon();
  // The window takes the request before carrying it out, so that the sender is never told "refused" for
  // a change that is made; false when the server gave up already.
  bool claim();
  // Handlers test it before work whose only purpose is the answer.
  bool isAbandoned() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable answeredChanged_;
  bool answered_ = false;
  bool abandoned_ = false;
  bool claimed_ = false;
  std::string text_;
};

}  // namespace qv
