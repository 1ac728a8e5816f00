#pragma once
// Answers the modal dialogs a command brings up, in order, as a user would: each step waits for the
// next modal window, acts on it (clicks, types, accepts) and is done. Steps left over when the command
// has returned mean a dialog that never came.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

namespace qv::test {

class ModalAnswers {
 public:
  using Step = std::function<void(QWidget& dialog)>;

  explicit ModalAnswers(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

  std::size_t unanswered() const { return steps_.size(); }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // A dialog already answered stays a while; a new one may reuse its address once it is gone.
    if (modal == nullptr || (answered_ && modal == answered_) || steps_.empty() || !modal->isVisible())
      return;
    answered_ = modal;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(*modal);
  }

  std::deque<Step> steps_;
  QPointer<QWidget> answered_;
  QTimer timer_;
};

}  // namespace qv::test
