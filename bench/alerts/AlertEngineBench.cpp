// The alert engine's share of watching files: 100 alerts deciding on the matches of batches of new
// lines (one batch per file and tick), and the alert history taking the events they fire.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "alerts/engine/AlertEngine.h"
#include "alerts/history/AlertHistory.h"
#include "core/text/utf/Utf.h"

namespace {

// Alerts are numbered 1 to 100, and the matches of a batch refer to them by these numbers. The
// paths repeat after 50: alerts 1 and 51 both name app1.log, alerts 50 and 100 both name app0.log.
std::vector<qv::AlertDefinition> hundredAlerts(qv::TriggerKind kind) {
  std::vector<qv::AlertDefinition> alerts;
  for (std::uint32_t number = 1; number <= 100; ++number) {
    qv::AlertDefinition alert;
    alert.id = qv::utf8ToUtf16("a" + std::to_string(number));
    alert.number = number;
    alert.name = u"Errors";
    qv::SearchSource source;
    source.kind = qv::SourceKind::source;
    source.path = u"/var/log/app" + qv::utf8ToUtf16(std::to_string(number % 50)) + u".log";
    alert.condition.sources.push_back(source);
    alert.condition.predicate = qv::PredicateNode::group({qv::PredicateNode::textNode(u"ERROR", false)});
    alert.triggerKind = kind;
    alerts.push_back(std::move(alert));
  }
  return alerts;
}

// Every alert has matches in every batch: the engine's worst case per tick.
void BM_AlertEngineBatch(benchmark::State& state) {
  const std::vector<std::unique_ptr<qv::IAlertAction>> actions;
  qv::AlertEngine engine(actions, 100);
  engine.setDefinitions(hundredAlerts(static_cast<qv::TriggerKind>(state.range(0))));
  std::int64_t now = 134'000'000'000'000'000;
  for (auto _ : state) {
    // The batch is built anew inside the timed loop, so building it counts towards the measured
    // time.
    std::vector<qv::AlertMatch> matches(100);
    for (std::uint32_t i = 0; i < 100; ++i) {
      // Rules count from 1 as the alert numbers do: i = 0 gives rule 1 and i = 99 gives rule 100.
      matches[i].rule = i + 1;
      matches[i].count = 200;
      matches[i].first.text = matches[i].last.text = u"2026-11-13 10:00:00 ERROR disk full";
    }
    benchmark::DoNotOptimize(engine.onMatches(u"app.log", matches, now, false));
    benchmark::DoNotOptimize(engine.dueSummaries(now, false));
    // Time is simulated: the engine is handed a later time each pass without any waiting, so ten
    // passes make one second.
    now += 1'000'000;  // 100 ms
  }
  // An item is one alert's entry in the batch, not a line: a pass counts 100 items although its
  // entries stand for 100 x 200 = 20,000 matches.
  state.SetItemsProcessed(state.iterations() * 100);
}
// The argument is cast to the trigger kind of all 100 alerts, so renumbering the enum changes what
// these two runs measure.
BENCHMARK(BM_AlertEngineBatch)->Arg(0)->Arg(3);

void BM_AlertHistoryRecord(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "varnek-alert-history-bench";
  std::filesystem::remove_all(folder);
  {
    qv::AlertHistoryOptions options;
    options.path = qv::utf8ToUtf16((folder / "alerts.jsonl").string());
    options.maxRecords = 1'000'000;
    qv::AlertHistory history(options);
    qv::AlertHistoryRecord record;
    record.rule = 1;
    record.ruleName = u"Errors";
    record.path = u"/var/log/app.log";
    record.preview = u"2026-11-13 10:00:00 ERROR disk full";
    for (auto _ : state) {
      // One record serves the whole run: the id goes back to 0 and the offset moves on by 80, so
      // successive events differ.
      record.id = 0;
      record.offset += 80;
      benchmark::DoNotOptimize(history.recordAlert(record));
      if (state.iterations() % 512 == 0) history.waitIdle();
    }
    // The history settles here, outside the timed loop, and is destroyed at the end of the block,
    // before its folder is removed.
    history.waitIdle();
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AlertHistoryRecord);

}  // namespace

BENCHMARK_MAIN();
