#pragma once
// A call made once, right after a window is painted for the first time: the start-up work the first
// frame does not need waits until the user sees that frame. The call is queued from the paint event,
// so it runs after the whole frame (the window's children paint after it), never inside it.
//
// The window role asks for it on the window it starts; a window made without the request (a test's,
// say) makes the call during its creation, as everything else.

#include <QObject>

#include <functional>

class QWidget;

namespace qv::app {

class FirstPaintCall : public QObject {
  Q_OBJECT

 public:
  // Before the window is created: its start-up may leave work for after its first frame.
  static void askFor(QWidget& window);
  static bool askedFor(const QWidget& window);
  // Whether the window's call waits for its first paint still.
  static bool pending(const QWidget& window);

  // A child of `window`: it goes with the window, and after its call.
  FirstPaintCall(QWidget& window, std::function<void()> call);

  // Makes the call now when it has not been made; true when this made it.
  bool callNow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<void()> call_;
  bool queued_ = false;
};

}  // namespace qv::app
