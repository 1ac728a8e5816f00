// The main of the widget tests: one QApplication for every test, painting offscreen unless the
// caller chose a platform (a developer may watch them under a real display), on a screen of a common
// desktop's size. A hang must end as a
// failure that names its cause, not as CTest's timeout with nothing said: a modal dialog or menu nobody
// answers is reported with its texts and closed, and a test stuck for minutes stops the run with its name.

#include <QApplication>
#include <QByteArray>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What a dialog says, for the failure message.
std::string describe(QWidget& widget) {
  std::string text = widget.metaObject()->className();
  text += " \"" + widget.windowTitle().toStdString() + "\"";
  for (const QLabel* label : widget.findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty()) text += "\n  " + label->text().toStdString();
  return text;
}

// Polls for a modal window or popup that stays up unanswered; a test's own answers come within
// milliseconds, so a minute and a half means nobody will.
class UnansweredModalGuard {
 public:
  UnansweredModalGuard() {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

 private:
  static constexpr std::chrono::seconds kPatience{90};

  void poll() {
    QWidget* shown = QApplication::activePopupWidget();
    if (shown == nullptr) shown = QApplication::activeModalWidget();
    if (shown == nullptr || !shown->isVisible()) {
      watched_ = nullptr;
      return;
    }
    if (shown != watched_) {
      watched_ = shown;
      since_ = Clock::now();
      return;
    }
    if (Clock::now() - since_ < kPatience) return;
    ADD_FAILURE() << "A window stayed open with nobody to answer it: " << describe(*shown);
    watched_ = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(shown)) {
      dialog->reject();
    } else {
      shown->close();
    }
  }

  QTimer timer_;
  QPointer<QWidget> watched_;
  Clock::time_point since_;
};

// Stops the run when one test has run far longer than any test should, naming it; the main thread may be
// the one that is stuck, so this watches from a thread of its own.
class StuckTestWatch : public testing::EmptyTestEventListener {
 public:
  StuckTestWatch() : thread_([this] { watch(); }) {}
  ~StuckTestWatch() override {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void OnTestStart(const testing::TestInfo& test) override {
    std::lock_guard lock(mutex_);
    name_ = std::string(test.test_suite_name()) + "." + test.name();
    started_ = Clock::now();
    running_ = true;
  }
  void OnTestEnd(const testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    running_ = false;
  }

 private:
  static constexpr std::chrono::minutes kLimit{10};

  void watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      wake_.wait_for(lock, std::chrono::seconds(5));
      if (running_ && Clock::now() - started_ > kLimit) {
        std::fprintf(stderr, "\n%s has run for more than %d minutes: the run stops here.\n", name_.c_str(),
                     static_cast<int>(kLimit.count()));
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::string name_;
  Clock::time_point started_;
  bool running_ = false;
  bool done_ = false;
  std::thread thread_;
};

// Takes the desktop's place for every address the tests' windows open.
class DesktopStandIn : public QObject {
  Q_OBJECT

 public:
  DesktopStandIn() {
    for (const char* scheme : kSchemes)
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
  ~DesktopStandIn() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }

 public Q_SLOTS:
  void open(const QUrl&) {}

 private:
  static constexpr const char* kSchemes[] = {"file", "http", "https", "mailto"};
};

// The offscreen platform's own screen, 800x800, is smaller than any desktop the window is made for:
// dialogs would be shrunk to it. Unless the caller chose a platform or a screen, the tests get a common
// desktop's screen, described in `config` (kept until the application has ended).
void useDesktopScreen(QTemporaryFile& config) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "offscreen") return;
  if (!config.open()) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    return;
  }
  config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  config.flush();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryFile screen;
  useDesktopScreen(screen);
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  UnansweredModalGuard modals;
  DesktopStandIn desktop;
  // Owned by the listener list from here on.
  testing::UnitTest::GetInstance()->listeners().Append(new StuckTestWatch);
  return RUN_ALL_TESTS();
}

#include "QtTestMain.moc"
