#pragma once
// The System view, the tool view "system" of the bottom panel: how busy this computer is and what the
// program itself uses, in two sections of figures with five-minute graphs. It samples once a second
// and only while it is the visible tool view; the PC's figures are read on a pool thread and reach
// the window as a posted event, the program's own are read on the window thread.

#include <QAbstractScrollArea>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/views/system/PcSample.h"
#include "app/views/system/SystemFigureRow.h"
#include "app/views/system/SystemInternals.h"
#include "core/base/Result.h"
#include "os/statistics/MachineStatistics.h"
#include "os/statistics/ProcessStatistics.h"
#include "os/statistics/SampleRing.h"
#include "ui/toolview/IToolView.h"

class QThreadPool;
class QTimer;

namespace qv::app {

// Where the view's figures come from; the system's own readers unless a test gives others. The
// machine and thread readers run on the pool thread.
struct SystemCounterReaders {
  std::function<Result<MachineStatistics>()> machine;
  std::function<Result<std::uint32_t>()> threadCount;
  std::function<Result<ProcessStatistics>()> process;
  std::function<std::int64_t()> now;  // 100-ns ticks of a clock that does not jump
  std::function<std::uint32_t()> processors;

  static SystemCounterReaders system();
};

// What the pool thread may touch: the window to post to and whether to read the thread count too.
struct SystemWorkContext {
  QObject* window = nullptr;
  std::atomic<bool> wantThreadCount{false};
  std::function<Result<MachineStatistics>()> readMachine;
  std::function<Result<std::uint32_t>()> readThreadCount;
};

// The two sections side by side, or stacked, and the width of a column.
struct SystemColumns {
  bool sideBySide = false;
  int column = 0;
};

class CSystemView : public IToolView, public QAbstractScrollArea {
 public:
  enum class Section : std::uint8_t { ThisPc = 0, Own = 1 };

  static constexpr std::size_t kHistoryLength = 300;  // five minutes at one sample a second
  static constexpr int kSamplingTimer = 1;
  static constexpr std::uint32_t kThreadCountEvery = 30;  // ticks

  explicit CSystemView(SystemCounterReaders readers = SystemCounterReaders::system());
  ~CSystemView() override;

  // Set by the creator: the main frame's counts, and View > Metrics...; either may be empty.
  std::function<SystemInternals()> internalsCallback;
  std::function<void()> metricsCallback;
  // Puts copied text on the clipboard with a description for the status line; the clipboard itself
  // when empty.
  std::function<void(const std::u16string& text, const std::u16string& what)> copyText;

  // IToolView.
  std::u16string_view toolKey() const override { return u"system"; }
  std::u16string title() const override { return u"System"; }
  std::u16string description() const override;
  std::u16string badge() const override { return {}; }
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return created_ ? const_cast<CSystemView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;
  bool copy() override;
  bool selectAll() override { return false; }

  // The pool's work: hands the context to takeSample. Touches nothing of the view.
  static void sampleWork(SystemWorkContext* context);
  // On the pool thread: reads the PC's figures into a new sample and posts it to the context's window.
  static void takeSample(SystemWorkContext& context);

  std::vector<SystemFigureRow> buildRows(Section section) const;
  // "This Computer", its rows as label, tab, value; then "Varnek" and the program's rows; CRLF line ends.
  std::u16string figuresText() const;

  static SystemColumns columnsFor(int clientWidth, std::uint32_t dpi);

  // The window's handlers.
  void OnTimer(int timer);
  void readOwnCounters();
  void readPcCounters(std::unique_ptr<PcSample> sample);
  void stopSampling();
  void updateScrollBar();
  void scrollTo(int position);
  void onWheel(int delta);
  void showMenu(bool fromKeyboard, QPoint screenPoint);

  bool active() const { return active_; }
  bool samplePending() const { return samplePending_; }
  int scrollPosition() const { return scrollPos_; }
  int contentHeight() const { return contentHeight_; }
  const std::u16string& errorLine() const { return errorText_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void requestPcSample(bool withThreadCount);
  void paintFigures(QPainter& painter);
  int drawSection(QPainter& painter, Section section, int x, int y, int column);
  int d(int pixelsAt96) const;
  void OnCreate();

  SystemCounterReaders readers_;
  bool created_ = false;
  bool active_ = false;
  std::uint32_t processors_ = 1;
  std::uint32_t tickCount_ = 0;
  std::optional<MachineStatistics> machineSample_;
  ProcessStatistics processSample_;
  std::int64_t previousSampleTime_ = 0;
  std::uint32_t threadCount_ = 0;
  bool samplePending_ = false;
  std::unique_ptr<SystemWorkContext> workContext_;
  std::unique_ptr<QThreadPool> workItem_;  // one thread at most, made on first use
  bool pcCpuKnown_ = false;
  bool ownCpuKnown_ = false;
  double pcCpu_ = 0;
  double ownCpu_ = 0;
  SystemInternals internals_;
  std::u16string errorText_;
  int scrollPos_ = 0;
  int contentHeight_ = 0;
  SampleRing pcCpuHistory_{kHistoryLength};
  SampleRing pcMemoryHistory_{kHistoryLength};
  SampleRing ownCpuHistory_{kHistoryLength};
  SampleRing privateBytesHistory_{kHistoryLength};
  QTimer* samplingTimer_ = nullptr;
};

}  // namespace qv::app
