#pragma once
// SIGTERM ends a desktop program when the session ends, or when a service manager or a user stops it.
// The signal handler may only write to a pipe; the window thread reads it and runs the handler there,
// so that the settings and the workspace are saved before the process ends.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace qv::app {

class TerminationSignal : public QObject {
 public:
  // Installs the handler for SIGTERM; `onSignal` runs on the thread that made the object, once per
  // signal. The previous handler comes back when the object is destroyed.
  explicit TerminationSignal(std::function<void()> onSignal);
  ~TerminationSignal() override;
  TerminationSignal(const TerminationSignal&) = delete;
  TerminationSignal& operator=(const TerminationSignal&) = delete;

  bool installed() const { return installed_; }

 private:
  void drain();

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
  bool installed_ = false;
};

}  // namespace qv::app
