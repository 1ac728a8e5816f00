// The System view's life and sampling: the timer while active, the PC's figures on the pool thread,
// the program's own on the window thread.

#include "app/views/system/CSystemView.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include "core/base/Error.h"
#include "core/time/SteadyClock.h"
#include "os/statistics/CpuPercent.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr int kSamplingPeriodMs = 1000;
constexpr double kBytesPerMiB = 1048576.0;

}  // namespace

SystemCounterReaders SystemCounterReaders::system() {
  SystemCounterReaders readers;
  readers.machine = &readMachineStatistics;
  readers.threadCount = &readThreadCount;
  readers.process = &readProcessStatistics;
  readers.now = [] { return steadyNowNs() / 100; };
  readers.processors = &readProcessorCount;
  return readers;
}

CSystemView::CSystemView(SystemCounterReaders readers)
    : readers_(std::move(readers)), workContext_(std::make_unique<SystemWorkContext>()) {
  workContext_->readMachine = readers_.machine;
  workContext_->readThreadCount = readers_.threadCount;
}

CSystemView::~CSystemView() {
  // Nothing the pool thread can reach is freed before its work has finished.
  stopSampling();
}

std::u16string CSystemView::description() const {
  return u"How busy this computer is (CPU, memory, disk) and what Varnek itself uses - memory, handles, "
         u"threads, "
         u"caches.";
}

QWidget* CSystemView::createWindow(QWidget* parent) {
  if (created_) return this;
  processors_ = std::max<std::uint32_t>(1, readers_.processors ? readers_.processors() : 1);
  setParent(parent);
  created_ = true;
  OnCreate();
  return this;
}

void CSystemView::OnCreate() {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  samplingTimer_ = new QTimer(this);
  QObject::connect(samplingTimer_, &QTimer::timeout, this, [this] { OnTimer(kSamplingTimer); });
  ui::currentTheme().registerThemedWindow(this);
}

std::vector<HeaderAction> CSystemView::headerActions() const {
  return {
      {2,
       u'\xE9D2',
       u"Metrics... - the system's and processes' counters over time (View > Metrics...)",
       static_cast<bool>(metricsCallback),  // greyed while the window has no Metrics view to open
       false,
       false,
       {}},
      {1, u'\xE8C8', u"Copy these figures (Ctrl+C)", true, false, false, {}},
  };
}

void CSystemView::runHeaderAction(std::int32_t id) {
  if (id == 1) {
    copy();
  } else if (id == 2 && metricsCallback) {
    metricsCallback();
  }
}

void CSystemView::applyTheme() {
  if (!created_) return;
  ui::currentTheme().registerThemedWindow(this);
  viewport()->update();
}

void CSystemView::focus() {
  if (created_) setFocus(Qt::OtherFocusReason);
}

bool CSystemView::copy() {
  const std::u16string text = figuresText();
  if (copyText) {
    copyText(text, u"the system figures");
  } else if (QClipboard* clipboard = QApplication::clipboard()) {
    clipboard->setText(ui::toQString(text));
  }
  return true;
}

void CSystemView::setActive(bool active) {
  active_ = active;
  if (!created_) return;
  if (active) {
    readOwnCounters();
    samplingTimer_->start(kSamplingPeriodMs);
  } else {
    samplingTimer_->stop();
    // The next activation's first samples are only the base of new CPU figures.
    machineSample_.reset();
    previousSampleTime_ = 0;
  }
}

void CSystemView::OnTimer(int timer) {
  if (timer == kSamplingTimer && active_) readOwnCounters();
}

void CSystemView::readOwnCounters() {
  requestPcSample(tickCount_ % kThreadCountEvery == 0);
  ++tickCount_;
  Result<ProcessStatistics> stats = readers_.process();
  const std::int64_t now = readers_.now();
  if (!stats) {
    errorText_ = u"Cannot read Varnek's counters: " + errorText(stats.error());
  } else {
    errorText_.clear();
    if (previousSampleTime_ != 0) {
      const auto cpu =
          processCpuPercent(processSample_.cpuTime, stats->cpuTime, previousSampleTime_, now, processors_);
      if (cpu) {
        ownCpu_ = *cpu;
        ownCpuHistory_.push(ownCpu_);
        ownCpuKnown_ = true;
      }
    }
    privateBytesHistory_.push(static_cast<double>(stats->privateBytes) / kBytesPerMiB);
    processSample_ = *stats;
    previousSampleTime_ = now;
    if (internalsCallback) internals_ = internalsCallback();
  }
  viewport()->update();
}

void CSystemView::requestPcSample(bool withThreadCount) {
  if (samplePending_) return;
  if (!workItem_) {
    workContext_->window = this;
    workItem_ = std::make_unique<QThreadPool>();
    workItem_->setMaxThreadCount(1);
  }
  workContext_->wantThreadCount.exchange(withThreadCount);
  workItem_->start([context = workContext_.get()] { sampleWork(context); });
  samplePending_ = true;
}

void CSystemView::sampleWork(SystemWorkContext* context) {
  if (context != nullptr) takeSample(*context);
}

void CSystemView::takeSample(SystemWorkContext& context) {
  auto sample = std::make_unique<PcSample>();
  if (context.readMachine) sample->machine = context.readMachine();
  if (context.wantThreadCount.load() && context.readThreadCount) {
    // A count that cannot be read leaves the last one standing.
    if (Result<std::uint32_t> threads = context.readThreadCount()) {
      sample->threadCountRead = true;
      sample->threadCount = *threads;
    }
  }
  postPcSample(context.window, std::move(sample));
}

bool CSystemView::event(QEvent* event) {
  if (event->type() == PcSampleEvent::kType) {
    readPcCounters(static_cast<PcSampleEvent*>(event)->takeSample());
    return true;
  }
  return QAbstractScrollArea::event(event);
}

void CSystemView::readPcCounters(std::unique_ptr<PcSample> sample) {
  samplePending_ = false;
  if (!sample) return;
  if (sample->threadCountRead && sample->threadCount != 0) threadCount_ = sample->threadCount;
  // A sample asked for before the view was hidden would make the hidden time the base of the next CPU
  // figure; its machine figures are dropped.
  if (!active_) return;
  if (sample->machine) {
    const MachineStatistics& stats = *sample->machine;
    if (machineSample_) {
      if (const auto cpu = cpuSharePercent(*machineSample_, stats)) {
        pcCpu_ = *cpu;
        pcCpuHistory_.push(pcCpu_);
        pcCpuKnown_ = true;
      }
    }
    machineSample_ = stats;
    pcMemoryHistory_.push(stats.memoryLoad);
  } else {
    errorText_ = u"Cannot read the PC's counters: " + errorText(sample->machine.error());
  }
  viewport()->update();
}

void CSystemView::stopSampling() {
  if (workItem_) {
    workItem_->clear();  // queued work is cancelled
    workItem_->waitForDone();
    workItem_.reset();
  }
  // Samples still on their way are freed unread.
  QCoreApplication::removePostedEvents(this, PcSampleEvent::kType);
  samplePending_ = false;
}

}  // namespace qv::app
