// The Custom Format Studio's preview: after the pause that follows the last keystroke the window submits
// the draft and a sample to the preview worker and shows the answer when it is posted back. The answer for
// a sample of 1,000 lines should come within 50 ms of the submission; submitting must cost the window
// (the typing) next to nothing, whatever a build in progress is doing.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "app/formatstudio/FormatPreviewWorker.h"
#include "app/formatstudio/FormatTemplates.h"
#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"

namespace {

qv::FormatSample thousandLines() {
  qv::FormatSample sample;
  sample.name = u"1,000 lines";
  sample.fileName = u"app.log";
  static constexpr std::u16string_view kLevels[] = {u"INFO", u"WARN", u"ERROR", u"DEBUG"};
  for (int i = 0; i < 1000; ++i)
    sample.text += qv::format(u"2026-01-02 10:{:02}:{:02}.{:03} {} worker-{} handled request {} in {} ms\n",
                              i / 60 % 60, i % 60, i % 1000, kLevels[i % 4], i % 7, i, i % 250);
  return sample;
}

struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t count = 0;
};

// From the submission of one edit to the preview being ready for the window.
void BM_PreviewAnswerForThousandLines(benchmark::State& state) {
  qv::TaskExecutor executor(2, true);
  Answers answers;
  qv::FormatPreviewWorker worker(&executor, [&] {
    const std::lock_guard lock(answers.mutex);
    ++answers.count;
    answers.changed.notify_all();
  });
  qv::FormatDefinition definition =
      qv::app::templateDefinition(qv::app::FormatTemplate::LineBased, u"bench", u"Bench");
  const qv::FormatSample sample = thousandLines();
  for (auto _ : state) {
    std::uint64_t before = 0;
    {
      const std::lock_guard lock(answers.mutex);
      before = answers.count;
    }
    worker.submit(definition, sample);
    std::unique_lock lock(answers.mutex);
    answers.changed.wait(lock, [&] { return answers.count > before; });
    benchmark::DoNotOptimize(worker.takeResult());
  }
  executor.shutdown(2000);
}
BENCHMARK(BM_PreviewAnswerForThousandLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a keystroke costs the window: one submission while the worker is busy with an earlier one.
void BM_SubmitWhileBuilding(benchmark::State& state) {
  qv::TaskExecutor executor(1, true);
  qv::FormatPreviewWorker worker(&executor, [] {});
  const qv::FormatDefinition definition =
      qv::app::templateDefinition(qv::app::FormatTemplate::LineBased, u"bench", u"Bench");
  const qv::FormatSample sample = thousandLines();
  for (auto _ : state) benchmark::DoNotOptimize(worker.submit(definition, sample));
  worker.detach();
  executor.shutdown(2000);
}
BENCHMARK(BM_SubmitWhileBuilding)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
