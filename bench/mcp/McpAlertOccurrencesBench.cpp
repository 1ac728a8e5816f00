// varnek_list_alert_occurrences over an incident history of 10,000 incidents of 20 alerts; the goal is
// under 100 ms a call. The incidents are written to a store in a temporary folder once; each call then
// asks for a page of them: the newest, a filtered page deep in the list, and a text search through
// every alert name and trigger.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "incidents/store/IncidentStore.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/handlers/ToolHandlers.h"

namespace {

// Fills an incident store once with generated manifests, then times the tool's handler on it with
// three sets of arguments. The benchmarks share one history, built when the first of them asks for
// it, and go through one measuring loop. They call the handler directly, so neither a server nor a
// transport is part of the measured time.
constexpr std::uint64_t kIncidents = 10'000;

class IncidentHistory {
 public:
  IncidentHistory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnek-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    store_ = std::make_shared<qv::IncidentStore>(qv::utf8ToUtf16(folder_ + "/Incidents"), kIncidents * 2,
                                                 36500, 1ull << 40, [] {});
    if (!store_->open()) std::abort();
    // Incidents are one second apart and end at the present: number 10,000 is triggered at about
    // now and number 1 is triggered 9,999 seconds earlier.
    const std::int64_t start = qv::preciseNow() - static_cast<std::int64_t>(kIncidents) * qv::kTicksPerSecond;
    for (std::uint64_t n = 1; n <= kIncidents; ++n) {
      qv::AlertOccurrence occurrence;
      occurrence.id = qv::format(u"{:016x}", n);
      // The remainder picks the alert, so its id, number and name agree in each of its incidents.
      // Incident 9,999 has remainder 19: alert number 20, "Service 19 errors". Since 4 divides 20,
      // an alert also keeps one severity throughout.
      occurrence.alertId = qv::format(u"a{:016x}", n % 20);
      occurrence.alertNumber = static_cast<std::uint32_t>(n % 20 + 1);
      occurrence.alertName = qv::format(u"Service {} errors", n % 20);
      occurrence.severity = static_cast<qv::AlertSeverity>(n % 4);
      occurrence.state = qv::IncidentState::complete;
      occurrence.triggered = start + static_cast<std::int64_t>(n) * qv::kTicksPerSecond;
      occurrence.completed = occurrence.triggered + qv::kTicksPerSecond;
      occurrence.trigger.record.text =
          qv::format(u"2026-10-09 10:15:{:02} ERROR request {} failed: upstream timed out", n % 60, n);
      occurrence.trigger.record.lines = 1;
      if (!store_->writeManifest(occurrence)) std::abort();
    }
    environment_.windowAvailable = true;
    environment_.incidentStore = store_;
  }
  ~IncidentHistory() {
    store_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  qv::mcp::ToolOutcome call(const std::string& arguments) const {
    return qv::mcp::detail::listAlertOccurrences(arguments, environment_);
  }

 private:
  std::string folder_;
  std::shared_ptr<qv::IncidentStore> store_;
  qv::mcp::InvestigationEnvironment environment_;
};

IncidentHistory& history() {
  static IncidentHistory* shared = new IncidentHistory();
  return *shared;
}

void run(benchmark::State& state, const std::string& arguments) {
  // Fetched before the loop, so that writing the manifests is not timed.
  const IncidentHistory& incidents = history();
  for (auto _ : state) {
    qv::mcp::ToolOutcome outcome = incidents.call(arguments);
    if (outcome.isError()) state.SkipWithError("the list was refused");
    benchmark::DoNotOptimize(outcome.answer.data());
  }
}

void BM_NewestIncidents(benchmark::State& state) {
  run(state, R"({"limit":100})");
}
BENCHMARK(BM_NewestIncidents)->Unit(benchmark::kMillisecond);

void BM_IncidentsFilteredDeepInTheList(benchmark::State& state) {
  // Every stored incident is complete, so the state condition is evaluated but drops nothing; only
  // the severity can thin the list before the offset applies.
  run(state, R"({"offset":4000,"limit":100,"minSeverity":"warning","states":["complete"]})");
}
BENCHMARK(BM_IncidentsFilteredDeepInTheList)->Unit(benchmark::kMillisecond);

void BM_IncidentsFoundByText(benchmark::State& state) {
  // The request number is unique, so apart from case this text occurs in one trigger, that of
  // incident 9,999.
  run(state, R"({"text":"REQUEST 9999 FAILED","limit":100})");
}
BENCHMARK(BM_IncidentsFoundByText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
