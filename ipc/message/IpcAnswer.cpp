#include "ipc/message/IpcAnswer.h"

#include <charconv>

namespace qv {

std::string ipcNotSavedAnswer(std::uint32_t errorCode) {
  return std::string(kIpcNotSaved) + std::to_string(errorCode);
}

std::optional<std::uint32_t> ipcNotSavedCode(std::string_view answer) {
  if (!answer.starts_with(kIpcNotSaved)) return std::nullopt;
  answer.remove_prefix(kIpcNotSaved.size());
  std::uint32_t code = 0;
  const auto [end, failed] = std::from_chars(answer.data(), answer.data() + answer.size(), code);
  if (failed != std::errc() || end != answer.data() + answer.size()) return std::nullopt;
  return code;
}

void IpcAnswer::set(std::string text) {
  {
    std::lock_guard lock(mutex_);
    if (answered_) return;
    text_ = std::move(text);
    answered_ = true;
  }
  answeredChanged_.notify_all();
}

bool IpcAnswer::waitFor(std::chrono::milliseconds ms, std::string& text) {
  std::unique_lock lock(mutex_);
  if (!answeredChanged_.wait_for(lock, ms, [this] { return answered_; })) return false;
  if (abandoned_) return false;
  text = text_;
  return true;
}

bool IpcAnswer::abandon() {
  std::lock_guard lock(mutex_);
  if (answered_ || claimed_) return false;
  answered_ = true;
  abandoned_ = true;
  return true;
}

bool IpcAnswer::claim() {
  std::lock_guard lock(mutex_);
  if (abandoned_) return false;
  claimed_ = true;
  return true;
}

bool IpcAnswer::isAbandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

}  // namespace qv
