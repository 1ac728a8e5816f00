#include "ipc/message/IpcAnswer.h"

namespace qv {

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

void IpcAnswer::abandon() {
  std::lock_guard lock(mutex_);
  if (answered_) return;
  answered_ = true;
  abandoned_ = true;
}

bool IpcAnswer::isAbandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

}  // namespace qv
