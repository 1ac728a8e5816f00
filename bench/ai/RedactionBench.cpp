// The line redaction a pinned save runs over every hit, with the built-in rules: clean log lines, lines
// with a secret, and long lines; a benign log of many kinds, redacted as evidence and masked for AI
// clients; the masking of an answer's text for AI clients; and the masking of the
// 160-unit excerpts a search keeps, cut at their end. Reported per line and as bytes of UTF-16 text per
// second.

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

#include "ai/protection/AiRedaction.h"
#include "ai/redaction/RedactionSet.h"

namespace {

std::vector<std::u16string> benchLines(bool withSecrets, std::size_t width) {
  const std::u16string clean =
      u"2024-05-01 12:00:01.123 INFO  [worker-7] request GET /api/orders/18273 completed status=200 in 12 ms";
  const std::u16string secret =
      u"2024-05-01 12:00:01.123 DEBUG [worker-7] upstream call Authorization: Bearer abcdefghijklmnop12345 "
      u"password=hunter2";
  std::vector<std::u16string> lines;
  for (std::size_t i = 0; i < 1'000; ++i) {
    std::u16string line = withSecrets && i % 10 == 0 ? secret : clean;
    while (line.size() < width)
      line += u" payload item=" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    lines.push_back(std::move(line));
  }
  return lines;
}

// Counts the lines and UTF-16 bytes every iteration went through.
void reportLines(benchmark::State& state, const std::vector<std::u16string>& lines) {
  std::size_t units = 0;
  for (const auto& line : lines) units += line.size();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * units * sizeof(char16_t)));
}

void redactLines(benchmark::State& state, bool withSecrets) {
  auto set = qv::compileRedactionRules({}, {}, {});
  if (!set) {
    state.SkipWithError("the built-in rules do not compile");
    return;
  }
  const std::vector<std::u16string> lines = benchLines(withSecrets, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const auto& source : lines) {
      std::u16string line = source;
      benchmark::DoNotOptimize(set->redactLine(line));
    }
  }
  reportLines(state, lines);
}

void BM_RedactCleanLines(benchmark::State& state) {
  redactLines(state, false);
}
void BM_RedactLinesWithSecrets(benchmark::State& state) {
  redactLines(state, true);
}
BENCHMARK(BM_RedactCleanLines)->Arg(100)->Arg(2'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactLinesWithSecrets)->Arg(100)->Arg(2'000)->Unit(benchmark::kMillisecond);

// A benign log of the kinds an evidence package holds: syslog and sudo lines, an access log with
// URL escapes, JSON lines with string escapes, a stack trace and XML. Words that hold a secret name's
// letters ("session", "author", "keyboard", "Token Elevation Type") and no secret.
std::vector<std::u16string> benignLogLines() {
  const std::u16string_view kinds[] = {
      u"Jan 12 10:00:01 host sshd[4121]: pam_unix(sshd:session): session opened for user root by (uid=0)",
      u"Jan 12 10:00:02 host sudo: carol : TTY=pts/0 ; PWD=/home/carol ; USER=root ; COMMAND=/bin/ls -la",
      u"10.0.0.7 - - [12/Jan/2026:10:00:03 +0000] \"GET /search?q=red%20shoes&page=2 HTTP/1.1\" 200 5120",
      u"{\"ts\":\"2026-01-12T10:00:04Z\",\"level\":\"info\",\"msg\":\"cart \\\"A-17\\\" saved\",\"items\":3}",
      u"2026-01-12 10:00:05.123 WARN  [pool-2] author=dana keyboard layout us mapping done in 12 ms",
      u"\tat com.acme.orders.OrderService.place(OrderService.java:118)",
      u"<Event><System><EventID>4624</EventID></System><Data Name=\"LogonType\">3</Data></Event>",
      u"Key Length: 0 Token Elevation Type: %%1936 Logon Process: NtLmSsp &amp; Advapi",
  };
  std::vector<std::u16string> lines;
  for (std::size_t i = 0; i < 1'000; ++i) lines.emplace_back(kinds[i % std::size(kinds)]);
  return lines;
}

// The evidence redaction of a benign log, line by line, as a redacted package is written.
void BM_RedactBenignLog(benchmark::State& state) {
  auto set = qv::compileRedactionRules({}, u"builtin:text", u"/var/log/app.log");
  if (!set) {
    state.SkipWithError("the built-in rules do not compile");
    return;
  }
  const std::vector<std::u16string> lines = benignLogLines();
  for (auto _ : state) {
    for (const auto& source : lines) {
      std::u16string line = source;
      benchmark::DoNotOptimize(set->redactLine(line));
    }
  }
  reportLines(state, lines);
}
BENCHMARK(BM_RedactBenignLog)->Unit(benchmark::kMillisecond);

// The same log masked for an AI client, a line at a time as records are answered.
void BM_MaskBenignLogForAi(benchmark::State& state) {
  auto protection = qv::builtinProtectionRules();
  if (!protection) {
    state.SkipWithError("the built-in protection does not compile");
    return;
  }
  const std::vector<std::u16string> lines = benignLogLines();
  for (auto _ : state) {
    std::lock_guard lock(protection->mutex);
    for (const auto& line : lines) benchmark::DoNotOptimize(qv::redactForAi(*protection, line));
  }
  reportLines(state, lines);
}
BENCHMARK(BM_MaskBenignLogForAi)->Unit(benchmark::kMillisecond);

void BM_MaskAnswerTextForAi(benchmark::State& state) {
  auto protection = qv::builtinProtectionRules();
  if (!protection) {
    state.SkipWithError("the built-in protection does not compile");
    return;
  }
  std::u16string text;
  for (const auto& line : benchLines(true, 100)) text += line + u"\n";
  for (auto _ : state) benchmark::DoNotOptimize(qv::redactForAiLocked(*protection, text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_MaskAnswerTextForAi)->Unit(benchmark::kMillisecond);

// A page of 100 search previews, each a line cut at 160 units: every one ends inside a word, so the rules
// that a word's start could begin are tried with their closing texts.
void BM_MaskCutPreviewsForAi(benchmark::State& state) {
  auto protection = qv::builtinProtectionRules();
  if (!protection) {
    state.SkipWithError("the built-in protection does not compile");
    return;
  }
  std::vector<std::u16string> previews;
  for (const auto& line : benchLines(state.range(0) != 0, 400)) {
    if (previews.size() == 100) break;
    previews.push_back(line.substr(0, 160));
  }
  for (auto _ : state) {
    std::lock_guard lock(protection->mutex);
    for (const auto& preview : previews) benchmark::DoNotOptimize(qv::redactCutForAi(*protection, preview));
  }
  reportLines(state, previews);
}
BENCHMARK(BM_MaskCutPreviewsForAi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
