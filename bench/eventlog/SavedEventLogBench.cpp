// Saved and journal event logs read as an event-log tab reads them: every event of sysmon.evtx read,
// parsed and made into rows beside libevtx's own `evtxexport -f xml` on the same file, and a journal
// folder of 100,000 entries opened to its first screen (the newest 64 events).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/text/utf/Utf.h"
#include "eventlog/channel/OpenEventChannel.h"
#include "eventlog/evtx/EvtxReaderProcess.h"
#include "eventlog/rows/EventRowsShared.h"
#include "tests/support/files/JournalFiles.h"
#include "tests/support/files/SharedFixtures.h"

namespace {

constexpr std::size_t kJournalEntries = 100'000;
constexpr std::size_t kFirstScreen = 64;

std::string sysmonPath() {
  return qv::test::sharedFixture("evtx/sysmon.evtx");
}

qv::EventLogSource logAt(const std::string& path) {
  qv::EventLogSource source;
  source.kind = qv::EventLogSourceKind::LogFile;
  source.path = qv::utf8ToUtf16(path);
  return source;
}

const bool kReaderSet = (qv::setEvtxReaderExecutable(VARNEK_BUILT_EXECUTABLE), true);

// All events, newest first, with their messages, into a rows store: what a tab of the file holds.
void BM_SavedLogAllEventsToRows(benchmark::State& state) {
  const std::string path = sysmonPath();
  std::size_t events = 0;
  for (auto _ : state) {
    auto channel = qv::os::openEventChannel(logAt(path));
    if (!channel) {
      state.SkipWithError("sysmon.evtx cannot be opened (../shared/fixtures/evtx)");
      return;
    }
    (*channel)->setFormatMessages(true);
    (void)(*channel)->query(u"*", true);
    qv::EventRowsShared rows;
    std::vector<qv::ChannelEvent> batch;
    for (;;) {
      batch.clear();
      const auto got = (*channel)->nextFromQuery(batch, 64);
      if (!got || *got == 0) break;
      for (qv::ChannelEvent& event : batch) {
        event.row.providerIndex = rows.providers.intern(event.provider);
        rows.append(std::move(event.row));
      }
    }
    events = static_cast<std::size_t>(rows.count());
  }
  state.counters["events"] = static_cast<double>(events);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * events));
}
BENCHMARK(BM_SavedLogAllEventsToRows)->Unit(benchmark::kMillisecond);

// The yardstick: libevtx's own tool writing every event's XML of the same file.
void BM_EvtxexportXml(benchmark::State& state) {
  const std::string command = "evtxexport -f xml '" + sysmonPath() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("evtxexport (libevtx-utils) is missing");
      return;
    }
  }
}
BENCHMARK(BM_EvtxexportXml)->Unit(benchmark::kMillisecond);

// Open a 100,000-entry journal folder and read its newest screen of events.
void BM_JournalFolderFirstScreen(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("varnek-journal-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::vector<qv::test::JournalTestEntry> entries(kJournalEntries);
  for (std::size_t i = 0; i < entries.size(); ++i)
    entries[i] = {i % 3 == 0 ? "sshd" : "cron", static_cast<int>(i % 8), "entry " + std::to_string(i),
                  static_cast<std::uint32_t>(100 + i % 50)};
  if (!qv::test::writeJournalFile((folder / "bench.journal").string(), entries)) {
    state.SkipWithError("systemd-journal-remote is missing");
    return;
  }
  for (auto _ : state) {
    auto channel = qv::os::openEventChannel(logAt(folder.string()));
    if (!channel) {
      state.SkipWithError("the journal folder cannot be opened");
      break;
    }
    (void)(*channel)->query(u"*", true);
    std::vector<qv::ChannelEvent> batch;
    (void)(*channel)->nextFromQuery(batch, kFirstScreen);
    benchmark::DoNotOptimize(batch.data());
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_JournalFolderFirstScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
