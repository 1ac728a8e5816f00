// Family parsers on realistic lines (from the shared log generator's styles): the line families must
// parse well over a million lines a second on one core, reusing one record.

#include <benchmark/benchmark.h>

#include <string_view>

#include "formats/extraction/FieldBuilding.h"
#include "formats/families/DelimitedFamily.h"
#include "formats/profile/FormatContext.h"

namespace {

// Times FormatContext's line parsing for several formats, plus the search for JSON inside a line.
// parseLines builds the context once from the kind and a sample text, then runs the same few lines
// through it in every iteration, writing into one record. Setup thus stays outside the timing, and
// the reported rate is lines per second.
void parseLines(benchmark::State& state, qv::FormatKind kind, std::u16string_view sample,
                std::initializer_list<std::u16string_view> lines) {
  qv::FormatContext context = qv::makeFormatContext(kind, sample, {});
  qv::ParsedRecord record;
  std::size_t parsed = 0;
  for (auto _ : state) {
    for (std::u16string_view line : lines) parsed += context.parseLine(line, record);
    benchmark::DoNotOptimize(record.fields.data());
  }
  // Items are lines, not passes: 1,000 iterations over three lines count as 3,000.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
  // The sum covers the whole run, so this catches a format that accepts none of its lines; a
  // single accepted line is enough to pass.
  if (parsed == 0) state.SkipWithError("nothing parsed");
}

void BM_Syslog3164(benchmark::State& state) {
  parseLines(state, qv::kFormatSyslog3164, {},
             {u"Mar 11 08:00:00 web-03 sshd[2212]: Accepted publickey for deploy from 10.0.4.17 port 52114",
              u"Mar 11 08:00:01 web-01 CRON[991]: (root) CMD (run-parts /etc/cron.hourly)",
              u"Mar 11 08:00:02 db-02 kernel: TCP: request_sock_TCP: Possible SYN flooding on port 5432"});
}
BENCHMARK(BM_Syslog3164);

void BM_AccessCombined(benchmark::State& state) {
  parseLines(state, qv::kFormatApacheCombined, {},
             {u"10.0.4.17 - - [11/Mar/2024:08:00:00 +0000] \"GET /api/v1/orders?page=2 HTTP/1.1\" 200 5123 "
              u"\"https://shop.example.com/\" \"Mozilla/5.0 (X11; Linux x86_64) Firefox/123.0\"",
              u"192.168.1.9 - alice [11/Mar/2024:08:00:01 +0000] \"POST /login HTTP/1.1\" 302 0 \"-\" "
              u"\"curl/8.5\""});
}
BENCHMARK(BM_AccessCombined);

void BM_Csv(benchmark::State& state) {
  // The sample holds the header row, while the timed lines are data rows. The second row's last
  // field has a comma inside quotes, so it is still five columns.
  parseLines(
      state, qv::kFormatCsv, u"time,level,thread,logger,message\n",
      {u"2024-03-11T08:00:00.123Z,INFO,http-nio-8080-exec-7,c.e.shop.OrderService,Order 1182 placed",
       u"2024-03-11T08:00:00.456Z,ERROR,worker-2,c.e.shop.Payment,\"timeout after 3000ms, retrying\""});
}
BENCHMARK(BM_Csv);

void BM_Logfmt(benchmark::State& state) {
  // The second line ends in a bare key with no value, and both lines have a quoted value with a
  // space in it.
  parseLines(state, qv::kFormatLogfmt, {},
             {u"ts=2024-03-11T08:00:00.123Z level=info msg=\"order placed\" order=1182 took=12ms",
              u"ts=2024-03-11T08:00:00.456Z level=error msg=\"timeout after 3000ms\" retry"});
}
BENCHMARK(BM_Logfmt);

void BM_FindEmbeddedJson(benchmark::State& state) {
  constexpr std::u16string_view line =
      u"2024-03-11T08:00:00.123Z INFO [main] c.e.Api - request {\"id\":1182,\"items\":[1,2,3],\"ok\":true}";
  for (auto _ : state) benchmark::DoNotOptimize(qv::findEmbeddedJson(line));
  // Each iteration searches one line, so iterations and items are the same number.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindEmbeddedJson);

}  // namespace
BENCHMARK_MAIN();
