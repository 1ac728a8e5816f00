/*
 * Runs record exports over in-memory sources and compares the bytes that reach the sink. Most
 * tests fill an `ExportCase` and hand it to `runExport`, which builds the input, calls `prepare`
 * once and then `step` until the state is no longer running, and returns an `Exported` with the
 * outcome. The same path serves plain, shrinking and busy sources, so a busy run can be compared
 * with a quiet one byte for byte. The missing source and the cancellation drive `RecordExport`
 * directly, since they need control over single calls.
 */
#include "workspace/recordexport/RecordExport.h"

#include <gtest/gtest.h>

#include <set>

#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/BusyRead.h"
#include "support/sources/BusyOnceSource.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

struct Exported {
  RecordExport::State state = RecordExport::State::running;
  std::u16string message;
  std::string bytes;
  std::set<std::int64_t> pauses;  // the retryAfterMs of the steps that ended running
  bool waitedForReader = false;
};

struct ExportCase {
  std::string file;
  std::uint64_t start = 0;
  std::uint64_t end = UINT64_MAX;  // the file's size
  RecordExportFormat format = RecordExportFormat::text;
  ExportLineEndings lineEndings = ExportLineEndings::preserve;
  ExportEncoding encoding = ExportEncoding::Utf8;
  bool withBom = false;
  std::shared_ptr<const FormatContext> context;
  std::optional<SearchQuery> find;
  // Gets the source after `prepare` and before the first `step`, which is how a test changes the
  // file under an export already accepted.
  std::function<void(test::MemorySource&)> duringExport;
  const char* busyContext = nullptr;  // the source answers busy once per offset
};

Exported runExport(const ExportCase& setup) {
  auto source = std::make_unique<test::MemorySource>(setup.file);
  // Ownership moves into the export, possibly inside a wrapper, but the object itself stays where
  // it is. The pointer thus remains good for the hook as long as `work` lives.
  test::MemorySource* raw = source.get();
  RecordExportSource input;
  if (setup.busyContext)
    input.source = std::make_unique<test::BusyOnceSource>(std::move(source), setup.busyContext);
  else
    input.source = std::move(source);
  input.encoding.kind = EncodingKind::Utf8;
  input.encoding.hasBom = setup.withBom;
  input.maxLineLength = 65536;
  input.format = setup.context;
  input.rangeStart = setup.start;
  input.rangeEnd = setup.end == UINT64_MAX ? setup.file.size() : setup.end;
  RecordExportOptions options;
  options.format = setup.format;
  options.lineEndings = setup.lineEndings;
  options.encoding = setup.encoding;
  MemorySink sink;
  // One of two constructors is picked by whether there is a query. Only the chosen branch runs, so
  // `input` is moved from once.
  std::unique_ptr<RecordExport> work =
      setup.find ? std::make_unique<RecordExport>(std::move(input), *setup.find, options, sink)
                 : std::make_unique<RecordExport>(std::move(input), options, sink);
  Exported out;
  out.state = work->prepare();
  std::atomic<bool> cancel{false};
  if (setup.duringExport) setup.duringExport(*raw);
  // A `prepare` that fails skips the loop, and its message is still collected below. Pauses are
  // recorded but not slept through: the busy source refuses an offset once, so asking again at
  // once makes progress.
  while (out.state == RecordExport::State::running) {
    out.state = work->step(cancel);
    if (out.state != RecordExport::State::running) break;
    out.pauses.insert(work->retryAfterMs());
    out.waitedForReader = out.waitedForReader || work->waitingForReader();
  }
  out.message = work->message();
  out.bytes = sink.bytes();
  return out;
}

ExportCase exportCase(std::string file, std::uint64_t start = 0, std::uint64_t end = UINT64_MAX,
                      RecordExportFormat format = RecordExportFormat::text,
                      ExportLineEndings lineEndings = ExportLineEndings::preserve,
                      ExportEncoding encoding = ExportEncoding::Utf8, bool withBom = false,
                      std::shared_ptr<const FormatContext> context = nullptr) {
  ExportCase made;
  made.file = std::move(file);
  made.start = start;
  made.end = end;
  made.format = format;
  made.lineEndings = lineEndings;
  made.encoding = encoding;
  made.withBom = withBom;
  made.context = std::move(context);
  return made;
}

std::shared_ptr<const FormatContext> jsonLines() {
  return std::make_shared<FormatContext>(makeFormatContext(kFormatJsonl, {}, {}));
}

std::shared_ptr<const FormatContext> logfmt() {
  return std::make_shared<FormatContext>(makeFormatContext(kFormatLogfmt, {}, {}));
}

TEST(RecordExport, WritesEachFormatAsAsked) {
  struct Case {
    const char* name;
    ExportCase setup;
    std::string expected;
  };
  const std::string mixed = "one\r\ntwo\nthree";
  const std::string bom = "\xEF\xBB\xBFhello\nworld\n";
  const std::string kv = "level=info msg=\"a, b\" n=42 ok=true\nlevel=warn msg=x n=7 ok=false\n";
  // Bytes 6 to 13 of the two-line text are `beta`, its break and `ga`; CSV moves the start back to
  // 0 to give a whole first record but keeps the end, so its last row is `ga`. CSV and JSON Lines
  // end records with CR LF under `preserve`, even where the source has LF. The UTF-16 text is
  // passed with its length, 2 for the mark plus 3 times 2, as it contains zero bytes, and its
  // literal is split because `\xFEa` would read as one hex escape.
  const std::vector<Case> cases = {
      {"preserved line breaks, last line without one", exportCase(mixed), mixed},
      {"line breaks made CR LF",
       exportCase(mixed, 0, UINT64_MAX, RecordExportFormat::text, ExportLineEndings::crlf),
       "one\r\ntwo\r\nthree"},
      {"line breaks made LF",
       exportCase(mixed, 0, UINT64_MAX, RecordExportFormat::text, ExportLineEndings::lf), "one\ntwo\nthree"},
      {"original bytes leave the source's mark out",
       exportCase(bom, 0, UINT64_MAX, RecordExportFormat::originalBytes, ExportLineEndings::preserve,
                  ExportEncoding::Utf8, true),
       "hello\nworld\n"},
      {"text with a mark starts with exactly one",
       exportCase(bom, 0, UINT64_MAX, RecordExportFormat::text, ExportLineEndings::preserve,
                  ExportEncoding::Utf8WithMark, true),
       "\xEF\xBB\xBFhello\nworld\n"},
      {"UTF-16 text",
       exportCase("ab\n", 0, UINT64_MAX, RecordExportFormat::text, ExportLineEndings::lf,
                  ExportEncoding::Utf16LeWithMark),
       std::string("\xFF\xFE"
                   "a\0b\0\n\0",
                   8)},
      {"a selection from the middle of a line as text starts there", exportCase("alpha beta\ngamma\n", 6, 13),
       "beta\nga"},
      {"the same selection as CSV starts at its line",
       exportCase("alpha beta\ngamma\n", 6, 13, RecordExportFormat::csv), "text\r\nalpha beta\r\nga\r\n"},
      {"CSV with fields",
       exportCase(kv, 0, UINT64_MAX, RecordExportFormat::csv, ExportLineEndings::preserve,
                  ExportEncoding::Utf8, false, logfmt()),
       "level,msg,n,ok\r\ninfo,\"a, b\",42,true\r\nwarn,x,7,false\r\n"},
      {"TSV with fields and LF",
       exportCase(kv, 0, UINT64_MAX, RecordExportFormat::tsv, ExportLineEndings::lf, ExportEncoding::Utf8,
                  false, logfmt()),
       "level\tmsg\tn\tok\ninfo\ta, b\t42\ttrue\nwarn\tx\t7\tfalse\n"},
      {"a first line that does not parse makes the one column text",
       exportCase("plain words\n{\"a\":\"1\"}\n", 0, UINT64_MAX, RecordExportFormat::csv,
                  ExportLineEndings::preserve, ExportEncoding::Utf8, false, jsonLines()),
       "text\r\nplain words\r\n\"{\"\"a\"\":\"\"1\"\"}\"\r\n"},
      {"JSON Lines without a format",
       exportCase("a \"q\"\nb\n", 0, UINT64_MAX, RecordExportFormat::jsonLines),
       "{\"text\":\"a \\\"q\\\"\"}\r\n{\"text\":\"b\"}\r\n"},
  };
  for (const Case& c : cases) {
    const Exported out = runExport(c.setup);
    EXPECT_EQ(out.state, RecordExport::State::completed)
        << c.name << ": " << std::string(out.message.begin(), out.message.end());
    EXPECT_EQ(out.bytes, c.expected) << c.name;
  }
}

// Fields are typed by their text: `42` and `true` come out without quotes, `info` with them. The
// 21 digits of `big` exceed the 20 of the largest unsigned 64-bit value.
TEST(RecordExport, JsonLinesCarryNumbersAndBooleansOfParsedFields) {
  ExportCase setup = exportCase("level=info n=42 ok=true big=123456789012345678901\n");
  setup.format = RecordExportFormat::jsonLines;
  setup.context = logfmt();
  const Exported out = runExport(setup);
  ASSERT_EQ(out.state, RecordExport::State::completed);
  // A digit run too long for a 64-bit number stays text.
  EXPECT_EQ(out.bytes, "{\"level\":\"info\",\"n\":42,\"ok\":true,\"big\":\"123456789012345678901\"}\r\n");
}

TEST(RecordExport, LinesMatchingWriteOnlyTheMatchingLines) {
  ExportCase setup = exportCase("error one\ninfo two\nERROR three\n");
  // The query ignores case here, so `ERROR three` matches as well and `info two` is the one line
  // dropped.
  setup.find = SearchQuery{u"error"};
  EXPECT_EQ(runExport(setup).bytes, "error one\nERROR three\n");
  setup.format = RecordExportFormat::originalBytes;
  EXPECT_EQ(runExport(setup).bytes, "error one\nERROR three\n");
  // An unbalanced parenthesis cannot be compiled as a pattern. The error has to arrive as a failed
  // state with a message, not as an empty export that looks complete.
  setup.find = SearchQuery{u"(unclosed", true};
  const Exported bad = runExport(setup);
  EXPECT_EQ(bad.state, RecordExport::State::failed);
  EXPECT_FALSE(bad.message.empty());
}

TEST(RecordExport, FailsWhenTheSourceShrinksOrIsMissing) {
  std::string big;
  // About 2.3 MB, far beyond the 1000 bytes left after the cut, so the export still has ranges to
  // read that are gone.
  for (int i = 0; i < 200000; ++i) big += "line " + std::to_string(i) + "\n";
  for (const RecordExportFormat format : {RecordExportFormat::originalBytes, RecordExportFormat::text}) {
    ExportCase setup = exportCase(big);
    setup.format = format;
    setup.duringExport = [](test::MemorySource& source) { source.truncate(1000); };
    const Exported out = runExport(setup);
    EXPECT_EQ(out.state, RecordExport::State::failed);
    EXPECT_EQ(out.message, u"The source file changed or became unreadable during export");
  }
  RecordExportSource none;
  MemorySink sink;
  RecordExport work(std::move(none), {}, sink);
  EXPECT_EQ(work.prepare(), RecordExport::State::failed);
  EXPECT_EQ(work.message(), u"No source");
}

// A busy source (every archive reader in use, or the decoding still on its way) fails nothing: each read
// is asked again, after a pause while the readers are in use, and every format writes exactly what it
// writes from a source that is never busy, across blocks.
TEST(RecordExport, ABusySourceIsReadAgainAndWritesTheSameExport) {
  std::string log;
  // 5 << 19 is 2,621,440 bytes, more than the highest end given below, 2,200,000. CR LF after each
  // third line mixes the breaks, and `error` on each seventh gives the query below something to
  // select.
  for (int i = 0; log.size() < (5u << 19); ++i)
    log += "level=" + std::string(i % 7 == 0 ? "error" : "info") + " msg=\"request " + std::to_string(i) +
           "\" n=" + std::to_string(i) + (i % 3 == 0 ? "\r\n" : "\n");
  std::vector<ExportCase> cases = {
      exportCase(log, 0, UINT64_MAX, RecordExportFormat::originalBytes),
      exportCase(log, 1'000'003, 1'500'001, RecordExportFormat::text),
      exportCase(log, 2'000'000, 2'200'000, RecordExportFormat::csv, ExportLineEndings::preserve,
                 ExportEncoding::Utf8, false, logfmt()),
      exportCase(log, 900'000, 1'200'000, RecordExportFormat::jsonLines, ExportLineEndings::lf,
                 ExportEncoding::Utf8, false, logfmt()),
  };
  ExportCase matching = exportCase(log, 900'000, 1'200'000);
  matching.find = SearchQuery{u"error"};
  cases.push_back(matching);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Exported plain = runExport(cases[i]);
    ASSERT_EQ(plain.state, RecordExport::State::completed) << i;
    for (const char* context : {kArchiveReadersBusy, kArchiveDecodingAhead}) {
      SCOPED_TRACE(std::to_string(i) + " " + context);
      ExportCase busy = cases[i];
      busy.busyContext = context;
      const Exported out = runExport(busy);
      EXPECT_EQ(out.state, RecordExport::State::completed)
          << std::string(out.message.begin(), out.message.end());
      // Comparing with `==` inside `EXPECT_TRUE` keeps a mismatch from printing megabytes of text;
      // the two sizes are shown instead.
      EXPECT_TRUE(out.bytes == plain.bytes) << out.bytes.size() << " bytes, not " << plain.bytes.size();
      // Compared as text, since two `const char*` would be compared by address. Only the wait for
      // readers may show up as a pause of `kBusyReadRetryMs`; decoding still on its way is retried
      // without it.
      const bool readers = std::string_view(context) == kArchiveReadersBusy;
      EXPECT_EQ(out.waitedForReader, readers);
      EXPECT_EQ(out.pauses.contains(kBusyReadRetryMs), readers);
    }
  }
}

TEST(RecordExport, CancelStopsAndLargeRangesGoInSlices) {
  // 10 MiB in lines of 100 bytes has to be more than one `step` handles. With a text small enough
  // for one step, the first call would return completed and nothing would be left to cancel.
  std::string big(10u << 20, 'x');
  for (std::size_t i = 99; i < big.size(); i += 100) big[i] = '\n';
  RecordExportSource input;
  input.source = std::make_unique<test::MemorySource>(big);
  input.maxLineLength = 65536;
  input.rangeEnd = big.size();
  MemorySink sink;
  RecordExport work(std::move(input), {}, sink);
  ASSERT_EQ(work.prepare(), RecordExport::State::running);
  std::atomic<bool> cancel{false};
  EXPECT_EQ(work.step(cancel), RecordExport::State::running);
  EXPECT_GT(work.done(), 0u);
  EXPECT_LT(work.done(), work.total());
  cancel = true;
  EXPECT_EQ(work.step(cancel), RecordExport::State::cancelled);
}

}  // namespace
}  // namespace qv
