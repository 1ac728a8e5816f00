#pragma once
// One shell on a pseudo terminal connected to its screen: a reader thread feeds the shell's output to
// the parser and the screen, a writer thread delivers the user's input, and a waiting thread notices
// the end of the shell. The window thread reads the screen only through the locked queries.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "terminal/parser/VtParser.h"
#include "terminal/query/TerminalFrame.h"
#include "terminal/screen/TerminalScreen.h"
#include "terminal/session/ConsoleProcess.h"
#include "terminal/session/ProgramLaunch.h"

namespace qv {

class TerminalSession {
 public:
  static constexpr std::size_t kReadBlock = 65536;
  static constexpr std::size_t kMaxPendingInput = 65536;

  enum class State : std::uint8_t { running = 0, exited = 1, failed = 2 };
  using ActivityCallback = std::function<void()>;

  // What the session and its threads share.
  struct Shared {
    Shared(std::int32_t cols, std::int32_t rows, ScrollbackLimits limits, ActivityCallback activity);
    ~Shared();
    // Calls onActivity only when no notification is outstanding: bursts collapse into one.
    void raiseActivity();
    bool queueInput(std::string_view bytes);

    std::mutex mutex;
    TerminalScreen screen;
    VtParser parser;
    ActivityCallback onActivity;
    std::atomic<bool> activityPending{false};
    std::atomic<bool> processEnded{false};
    std::mutex inputMutex;
    std::condition_variable inputReady;
    std::string pendingInput;
    bool inputClosed = false;
    std::atomic<std::uint64_t> droppedInputBytes{0};
    // Readable once the threads must stop; they wait on it beside their own descriptor.
    int stopEvent = -1;
  };

  // Always a session: running, or failed with errorText.
  static std::unique_ptr<TerminalSession> launch(const TerminalLaunchRequest& request,
                                                 ActivityCallback activity);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool write(std::string_view bytes);
  void resize(std::int32_t columns, std::int32_t rows);
  // After each activity notification: a shell that has ended moves the session to exited.
  void pollExit();
  std::uint32_t activeProcessCount() const;
  void shutDown(bool killJob);
  // The window thread clears this before it handles a notification.
  void clearActivityPending() { shared_->activityPending = false; }

  // Runs `query` on the screen under the session's mutex; what it returns must be a copy.
  template <typename Query>
  auto withScreen(Query&& query) const {
    std::lock_guard lock(shared_->mutex);
    return query(static_cast<const TerminalScreen&>(shared_->screen));
  }
  // Changes the screen under the mutex (a clear of the scrollback).
  template <typename Change>
  void changeScreen(Change&& change) {
    std::lock_guard lock(shared_->mutex);
    change(shared_->screen);
  }

  // The locked queries of the view; each takes the mutex for its duration and returns a copy.
  struct ScrollRange {
    std::int64_t lines = 0;  // lines to scroll back: 0 on the alternate screen
    std::int32_t rows = 0;
  };
  struct LineCounts {
    std::int64_t lines = 0;
    std::uint64_t linesScrolledOff = 0;
  };
  struct Viewport {
    std::int64_t lines = 0;
    std::uint64_t linesScrolledOff = 0;
    std::int32_t rows = 0;
    std::int64_t firstVisibleLine = 0;
  };
  bool hasSize(std::int32_t cols, std::int32_t rows) const;
  std::u16string title() const;
  ScrollRange scrollRange() const;
  LineCounts lineCounts() const;
  Viewport viewport(std::int64_t scrollOffset) const;
  TerminalPos positionAt(std::int32_t viewRow, std::int32_t viewCol, std::int64_t scrollOffset) const;
  std::u32string selectionText(const TerminalSelection& selection) const;
  std::pair<std::int32_t, std::int32_t> wordBounds(TerminalPos position) const;
  TerminalFindResult find(std::u16string_view needle, bool backwards, bool matchCase,
                          const TerminalSelection& selection) const;
  TerminalSelection fullRange() const;
  void captureFrame(TerminalFrame& frame, const TerminalSelection& selection,
                    std::int64_t scrollOffset) const;
  // The modes the keyboard and paste encoders follow.
  struct InputModes {
    bool applicationCursorKeys = false;
    bool bracketedPaste = false;
    bool focusEvents = false;
  };
  InputModes inputModes() const;

  State state() const { return state_; }
  const std::optional<std::uint32_t>& exitCode() const { return exitCode_; }
  const std::u16string& errorText() const { return errorText_; }
  const std::u16string& profileName() const { return profileName_; }
  const std::u16string& executable() const { return executable_; }
  std::uint32_t processId() const { return processId_; }
  std::uint64_t droppedInputBytes() const { return shared_->droppedInputBytes; }

 private:
  TerminalSession() = default;
  static void readerLoop(std::shared_ptr<Shared> shared, int master);
  static void writerLoop(std::shared_ptr<Shared> shared, int master);
  static void exitWaitLoop(std::shared_ptr<Shared> shared, int pidfd);

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<ConsoleProcess> process_;
  std::thread readerThread_;
  std::thread writerThread_;
  std::thread exitWait_;
  State state_ = State::failed;
  std::optional<std::uint32_t> exitCode_;
  std::u16string errorText_;
  std::u16string profileName_;
  std::u16string executable_;
  std::uint32_t processId_ = 0;
};

}  // namespace qv
