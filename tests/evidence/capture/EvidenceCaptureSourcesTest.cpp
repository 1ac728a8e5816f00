// What a capture keeps of each kind of source: the records of a time window in logs kept beside the
// hits, the events of an event log, parsed records, and a log that moved since the search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <tuple>

#include "core/json/JsonMembers.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "eventlog/synthetic/EventChannelFactory.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/store/EvidenceStore.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/record/MultiLineRecord.h"
#include "sources/file/FileSource.h"
#include "support/files/SharedFixtures.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// 2026-03-01T08:00:00Z plus `seconds`, as a log line's timestamp.
std::string stamp(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-03-01T08:%02d:%02dZ", seconds / 60, seconds % 60);
  return text;
}

// One line every `step` seconds from 08:00:00.
std::string timedLog(const std::string& name, int lines, int step) {
  std::string text;
  for (int i = 0; i < lines; ++i)
    text += stamp(i * step) + " INFO " + name + " line " + std::to_string(i) + "\n";
  return text;
}

class EvidenceCaptureSourcesTest : public ::testing::Test {
 protected:
  EvidenceCaptureSourcesTest() {
    EvidenceStoreConfig config;
    config.root = folder.wide("Evidence");
    store = std::make_shared<EvidenceStore>(config, [] {});
    EXPECT_TRUE(store->open());
  }

  EvidenceCaptureSource logSource(const std::string& name, const std::string& text, std::u16string role) {
    const std::string path = folder.write(name, text);
    EvidenceCaptureSource source;
    source.role = std::move(role);
    source.name = utf8ToUtf16(name);
    source.path = utf8ToUtf16(path);
    source.lengthAtCapture = text.size();
    source.format = makeSharedFormatContext(makeFormatContext(kFormatAppLog, utf8ToUtf16(text), {}));
    if (auto file = FileSource::open(source.path))
      if (auto identity = (*file)->identity()) source.identity = *identity;
    return source;
  }

  static EvidenceCaptureHit hitAt(const std::string& text, const std::string& line) {
    EvidenceCaptureHit hit;
    hit.recordStart = text.rfind('\n', text.find(line)) + 1;  // npos + 1 is the first line
    return hit;
  }

  static EvidenceCaptureRequest newRequest() {
    EvidenceCaptureRequest request;
    const std::int64_t now = preciseNow();
    request.manifest.packageId = newEvidencePackageId(now);
    request.manifest.created = now;
    request.manifest.createdBy = {u"user", u"ui", u""};
    return request;
  }

  // The capture run to its end; the package's id when it was saved.
  std::u16string capture(EvidenceCaptureRequest request, const std::function<void()>& afterFirstSlice = {}) {
    const std::u16string id = request.manifest.packageId;
    EvidenceCaptureEnvironment environment;
    environment.store = store;
    environment.eventChannels = openEventLogChannel;
    environment.metricHistory = [this](const MetricDefinition& metric, std::int64_t from, std::int64_t to) {
      EvidenceMetricRead read;
      for (const MetricSample& sample : history[metric.name])
        if (sample.time >= from && sample.time <= to) read.samples.push_back(sample);
      return read;
    };
    EvidenceCaptureJob job(1, std::move(request), std::move(environment));
    bool more = job.runSlice();
    if (afterFirstSlice) afterFirstSlice();
    for (int slices = 0; slices < 1000 && more; ++slices) more = job.runSlice();
    status = job.status();
    EXPECT_EQ(status.state, EvidenceJobState::saved) << toUtf8(status.message);
    return id;
  }

  std::string member(const std::u16string& id, const std::string& path) {
    const std::string command =
        "unzip -p '" + toUtf8(store->packagePath(id)) + "' '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
      ::pclose(pipe);
    }
    return out;
  }

  void expectValid(const std::u16string& id) {
    const auto verification = store->verify(id);
    ASSERT_TRUE(verification);
    EXPECT_EQ(verification->verdict, EvidenceVerdict::valid)
        << (verification->problems.empty() ? std::string() : toUtf8(verification->problems.front()));
    EXPECT_EQ(std::system(("unzip -tqq '" + toUtf8(store->packagePath(id)) + "' >/dev/null").c_str()), 0);
  }

  EvidenceManifest manifestOf(const std::u16string& id) {
    auto parsed = parseEvidenceManifest(utf8ToUtf16(member(id, "manifest.json")));
    EXPECT_TRUE(parsed);
    return parsed ? *parsed : EvidenceManifest{};
  }

  test::TempFolder folder;
  std::shared_ptr<EvidenceStore> store;
  EvidenceJobStatus status;
  std::map<std::u16string, std::vector<MetricSample>> history;  // by the metric's name
};

// The hit at 08:01:40 with 15 s on each side: in its own log (a line every 10 s) the lines of 08:01:30
// to 08:01:50, in the correlated log (a line every 7 s) those of 08:01:31 to 08:01:52, and nothing else.
TEST_F(EvidenceCaptureSourcesTest, ATimeWindowKeepsExactlyTheLinesOfItsSecondsInEachLog) {
  const std::string hitsText = timedLog("app", 20, 10);
  const std::string otherText = timedLog("db", 30, 7);
  EvidenceCaptureRequest request = newRequest();
  request.manifest.context.timeBeforeMs = 15'000;
  request.manifest.context.timeAfterMs = 15'000;
  EvidenceCaptureSource hits = logSource("app.log", hitsText, u"hits");
  hits.hits.push_back(hitAt(hitsText, "app line 10"));  // its time is read from its record
  request.sources.push_back(std::move(hits));
  request.sources.push_back(logSource("db.log", otherText, u"correlated"));
  const std::u16string id = capture(std::move(request));
  expectValid(id);

  std::string expectedHits, expectedOther;
  for (int i : {9, 10, 11}) expectedHits += stamp(i * 10) + " INFO app line " + std::to_string(i) + "\n";
  for (int j : {13, 14, 15, 16}) expectedOther += stamp(j * 7) + " INFO db line " + std::to_string(j) + "\n";
  EXPECT_EQ(member(id, "sources/source-001/original.txt"), expectedHits);
  EXPECT_EQ(member(id, "sources/source-002/original.txt"), expectedOther);
  const EvidenceManifest m = manifestOf(id);
  ASSERT_EQ(m.sources.size(), 2u);
  EXPECT_EQ(m.sources[1].role, u"correlated");
  EXPECT_EQ(m.sources[1].state, u"complete");
  EXPECT_TRUE(m.completeness.complete);
}

// A UTF-8 log with nothing to redact is kept as its own bytes, CRLF line ends and all, so that a range's
// hash is the hash of those bytes on disk; a UTF-16 LE log is kept as UTF-8 (as the package's text members
// are) with its line ends as they were, and says it is not the log's own bytes.
TEST_F(EvidenceCaptureSourcesTest, OriginalTextKeepsTheLogsOwnBytesOrSaysItDoesNot) {
  const std::string lines[] = {stamp(0) + " INFO app line 0", stamp(10) + " INFO app line 1",
                               stamp(20) + " INFO app line 2"};
  const auto utf16le = [](const std::string& ascii) {
    std::string out;
    for (const char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  struct Case {
    const char* name;
    std::string end;
    bool utf16;
  };
  for (const Case& c :
       {Case{"crlf.log", "\r\n", false}, Case{"lf.log", "\n", false}, Case{"utf16.log", "\r\n", true}}) {
    SCOPED_TRACE(c.name);
    std::string utf8Text;
    for (const std::string& line : lines) utf8Text += line + c.end;
    const std::string text = c.utf16 ? "\xff\xfe" + utf16le(utf8Text) : utf8Text;
    EvidenceCaptureRequest request = newRequest();
    EvidenceCaptureSource source = logSource(c.name, text, u"hits");
    if (c.utf16) source.encoding = TextEncoding{EncodingKind::Utf16Le, 0, true};
    EvidenceCaptureHit hit;
    hit.recordStart = c.utf16 ? 2 + utf16le(lines[0] + c.end).size() : (lines[0] + c.end).size();
    source.hits.push_back(hit);
    request.manifest.context.recordsBefore = 1;
    request.manifest.context.recordsAfter = 1;
    request.sources.push_back(std::move(source));
    const std::u16string id = capture(std::move(request));
    expectValid(id);
    const EvidenceManifest m = manifestOf(id);
    ASSERT_EQ(m.sources.size(), 1u);
    ASSERT_EQ(m.sources[0].ranges.size(), 1u);
    const ManifestRange& range = m.sources[0].ranges[0];
    const std::string original = member(id, "sources/source-001/original.txt");
    if (c.utf16) {
      EXPECT_EQ(original, utf8Text);
      EXPECT_FALSE(m.sources[0].exactSourceBytes);
    } else {
      EXPECT_EQ(original, text.substr(range.sourceStart, range.sourceEnd - range.sourceStart));
      EXPECT_EQ(original, text);
      EXPECT_TRUE(m.sources[0].exactSourceBytes);
    }
  }
}

// One record of a UTF-8 log holds a secret: the manifest names exactly that record's bytes as changed,
// every other range (and the rest of the record's own range) is the log's bytes, and the package verifies.
TEST_F(EvidenceCaptureSourcesTest, TheManifestNamesTheBytesRedactionChanged) {
  std::string logText;
  std::vector<std::uint64_t> starts;
  for (int i = 0; i < 6; ++i) {
    starts.push_back(logText.size());
    logText += stamp(i * 10) + (i == 3 ? " ERROR login password=Hunter2Secret\r\n" : " INFO app line\r\n");
  }
  EvidenceCaptureRequest request = newRequest();
  EvidenceCaptureSource source = logSource("app.log", logText, u"hits");
  for (const int i : {1, 3, 5}) {
    EvidenceCaptureHit hit;
    hit.recordStart = starts[i];
    source.hits.push_back(hit);
  }
  request.sources.push_back(std::move(source));
  const std::u16string id = capture(std::move(request));
  expectValid(id);
  const EvidenceManifest m = manifestOf(id);
  ASSERT_EQ(m.sources.size(), 1u);
  const ManifestSource& listed = m.sources[0];
  EXPECT_FALSE(listed.exactSourceBytes);
  ASSERT_EQ(listed.ranges.size(), 3u);
  const std::string original = member(id, "sources/source-001/original.txt");
  for (std::size_t r = 0; r < listed.ranges.size(); ++r) {
    const ManifestRange& range = listed.ranges[r];
    const std::string stored = original.substr(range.artifactOffset, range.artifactLength);
    const std::string onDisk = logText.substr(range.sourceStart, range.sourceEnd - range.sourceStart);
    if (range.sourceStart != starts[3]) {
      EXPECT_TRUE(range.changed.empty()) << r;
      EXPECT_EQ(stored, onDisk) << r;
      continue;
    }
    ASSERT_EQ(range.changed.size(), 1u);
    const ManifestSpan& span = range.changed[0];
    EXPECT_EQ(span.sourceStart, starts[3]);
    EXPECT_EQ(span.sourceEnd, starts[4]);
    EXPECT_EQ(span.artifactOffset, range.artifactOffset);
    EXPECT_EQ(span.artifactLength, range.artifactLength);
    EXPECT_EQ(stored.find("Hunter2Secret"), std::string::npos);
    EXPECT_TRUE(stored.ends_with("\r\n")) << stored;
  }
}

// Counted context steps over records of several lines, over one too long to frame whole (its 2,101 lines
// are framed as pieces of at most 2,000), and up to the file's first record.
TEST_F(EvidenceCaptureSourcesTest, RecordContextCountsMultiLineAndSplitRecords) {
  std::string trace;
  for (int frame = 0; frame < 2'100; ++frame) trace += "\tat frame " + std::to_string(frame) + "\n";
  const std::string records[] = {stamp(0) + " INFO first\n",      stamp(1) + " ERROR boom\n\tat a\n\tat b\n",
                                 stamp(2) + " INFO line\n",       stamp(3) + " WARN long trace\n" + trace,
                                 stamp(4) + " INFO after\n",      stamp(5) + " INFO hit here\n",
                                 stamp(6) + " ERROR x\n\tat c\n", stamp(7) + " INFO tail\n",
                                 stamp(8) + " INFO end\n"};
  std::string text;
  std::vector<std::uint64_t> starts;
  for (const std::string& record : records) {
    starts.push_back(text.size());
    text += record;
  }
  struct Case {
    const char* hit;
    std::uint32_t before, after;
    std::uint64_t from, to;
  };
  // Back from "hit here": "after", the trace's last 2,000 lines, then the trace's head with its first 100
  // frames. The walk back steps over the trace piece by piece, so the range starts at the trace's head,
  // and framed forward from there the trace is again two pieces: three records before the hit.
  const Case cases[] = {{"hit here", 3, 2, starts[3], starts[8]}, {"boom", 3, 1, 0, starts[3]}};
  for (const Case& c : cases) {
    EvidenceCaptureRequest request = newRequest();
    request.manifest.context.recordsBefore = c.before;
    request.manifest.context.recordsAfter = c.after;
    EvidenceCaptureSource source = logSource("multi.log", text, u"hits");
    source.hits.push_back(hitAt(text, c.hit));
    request.sources.push_back(std::move(source));
    const std::u16string id = capture(std::move(request));
    expectValid(id);
    const EvidenceManifest m = manifestOf(id);
    ASSERT_EQ(m.sources.size(), 1u);
    ASSERT_EQ(m.sources[0].ranges.size(), 1u) << c.hit;
    EXPECT_EQ(m.sources[0].ranges[0].sourceStart, c.from) << c.hit;
    EXPECT_EQ(m.sources[0].ranges[0].sourceEnd, c.to) << c.hit;
  }
}

// A record over the framing's line or byte limit, in a hit's context, is kept as the pieces framing it
// forward from its start makes: original.txt holds the range's bytes once, records.jsonl each piece once
// and in order, and the counts say so.
TEST_F(EvidenceCaptureSourcesTest, ARecordOverTheFramingLimitsIsWrittenOncePieceByPiece) {
  struct Case {
    std::string frame;
    int frames;
  };
  const Case cases[] = {{"\tat frame\n", 2'100}, {"\tat " + std::string(3'000, 'x') + "\n", 1'500}};
  for (const Case& c : cases) {
    const std::string head = stamp(2) + " WARN long trace\n";
    std::string trace = head;
    for (int i = 0; i < c.frames; ++i) trace += c.frame;
    const std::string records[] = {stamp(0) + " INFO first\n", stamp(1) + " INFO line\n", trace,
                                   stamp(3) + " INFO after\n", stamp(4) + " INFO end\n"};
    std::string text;
    std::vector<std::uint64_t> starts;
    for (const std::string& record : records) {
      starts.push_back(text.size());
      text += record;
    }
    // The first piece ends where one more frame would pass 2,000 lines or 4 MiB.
    const std::uint64_t firstPieceFrames =
        std::min<std::uint64_t>(1'999, (kMaxRecordBytes - head.size()) / c.frame.size());
    const std::vector<std::uint64_t> pieceStarts = {
        starts[0], starts[1], starts[2], starts[2] + head.size() + firstPieceFrames * c.frame.size(),
        starts[3]};

    EvidenceCaptureRequest request = newRequest();
    request.manifest.context.recordsBefore = 1;
    request.manifest.context.recordsAfter = 3;
    request.manifest.context.parsedRecords = true;
    EvidenceCaptureSource source = logSource("long.log", text, u"hits");
    source.hits.push_back(hitAt(text, "INFO line"));
    request.sources.push_back(std::move(source));
    const std::u16string id = capture(std::move(request));
    expectValid(id);

    const EvidenceManifest m = manifestOf(id);
    ASSERT_EQ(m.sources.size(), 1u);
    ASSERT_EQ(m.sources[0].ranges.size(), 1u) << c.frames;
    const ManifestRange& range = m.sources[0].ranges[0];
    EXPECT_EQ(range.sourceStart, starts[0]);
    EXPECT_EQ(range.sourceEnd, starts[4]);
    EXPECT_TRUE(member(id, "sources/source-001/original.txt") == text.substr(starts[0], starts[4]))
        << "original.txt differs from the range's bytes: " << c.frames;
    EXPECT_EQ(range.artifactLength, starts[4]);
    EXPECT_EQ(range.records, pieceStarts.size());
    EXPECT_EQ(m.sources[0].records, pieceStarts.size());
    EXPECT_EQ(range.lines, static_cast<std::uint32_t>(c.frames + 4));

    std::vector<std::uint64_t> keptStarts;
    std::uint64_t keptLines = 0;
    const std::string kept = member(id, "sources/source-001/records.jsonl");
    for (std::size_t at = 0; (at = kept.find("{\"rec\":{", at)) != std::string::npos; ++at) {
      const std::size_t start = kept.find("\"start\":", at);
      const std::size_t lines = kept.find("\"lines\":", at);
      ASSERT_NE(lines, std::string::npos);
      keptStarts.push_back(std::stoull(kept.substr(start + 8)));
      keptLines += std::stoull(kept.substr(lines + 8));
    }
    EXPECT_EQ(keptStarts, pieceStarts) << c.frames;
    EXPECT_EQ(keptLines, range.lines);
  }
}

// The records counted back from a hit, over a record the limits cut, are the pieces framed back from the
// hit: the Nth piece back starts the range, and records.jsonl, framing forward from there, holds N records
// before the hit. A hit on a cut record's second piece starts that piece.
TEST_F(EvidenceCaptureSourcesTest, ContextBeforeAHitCountsTheCutRecordsPieces) {
  struct Shape {
    std::string frame;
    std::uint64_t frames;
  };
  // 2,101 lines; and 1,500 lines of 3,005 bytes, over 4 MiB.
  const Shape shapes[] = {{"\tat frame\n", 2'100}, {"\tat " + std::string(3'000, 'x') + "\n", 1'500}};
  const auto keptStarts = [](const std::string& jsonl) {
    std::vector<std::uint64_t> found;
    for (std::size_t at = 0; (at = jsonl.find("{\"rec\":{", at)) != std::string::npos; ++at)
      found.push_back(std::stoull(jsonl.substr(jsonl.find("\"start\":", at) + 8)));
    return found;
  };
  for (const Shape& shape : shapes) {
    const std::string head = stamp(2) + " WARN long trace\n";
    std::string trace = head;
    for (std::uint64_t i = 0; i < shape.frames; ++i) trace += shape.frame;
    const std::string records[] = {stamp(0) + " INFO first\n", stamp(1) + " INFO line\n", trace,
                                   stamp(3) + " INFO hit here\n", stamp(4) + " INFO end\n"};
    std::string text;
    std::vector<std::uint64_t> starts;
    for (const std::string& record : records) {
      starts.push_back(text.size());
      text += record;
    }
    // Framed back from the hit, the trace's last piece holds as many frames as 2,000 lines or 4 MiB allow;
    // framed forward from its head, its first piece holds the head and as many frames as fit after it.
    const std::uint64_t lastPieceFrames =
        std::min<std::uint64_t>(2'000, kMaxRecordBytes / shape.frame.size());
    const std::uint64_t lastPiece = starts[3] - lastPieceFrames * shape.frame.size();
    const std::uint64_t secondPiece =
        starts[2] + head.size() +
        std::min<std::uint64_t>(1'999, (kMaxRecordBytes - head.size()) / shape.frame.size()) *
            shape.frame.size();
    struct Case {
      std::uint64_t hit;
      std::uint32_t before, after;
      std::uint64_t from, to;
    };
    const Case cases[] = {{starts[3], 1, 0, lastPiece, starts[4]},
                          {starts[3], 2, 0, starts[2], starts[4]},
                          {starts[3], 3, 0, starts[1], starts[4]},
                          {secondPiece, 1, 1, starts[2], starts[4]},
                          {secondPiece, 2, 0, starts[1], starts[3]}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << shape.frames << " frames, hit at " << c.hit << ", " << c.before << " before");
      EvidenceCaptureRequest request = newRequest();
      request.manifest.context.recordsBefore = c.before;
      request.manifest.context.recordsAfter = c.after;
      request.manifest.context.parsedRecords = true;
      EvidenceCaptureSource source = logSource("cut.log", text, u"hits");
      EvidenceCaptureHit hit;
      hit.recordStart = c.hit;
      source.hits.push_back(hit);
      request.sources.push_back(std::move(source));
      const std::u16string id = capture(std::move(request));
      expectValid(id);
      const EvidenceManifest m = manifestOf(id);
      ASSERT_EQ(m.sources.size(), 1u);
      ASSERT_EQ(m.sources[0].ranges.size(), 1u);
      const ManifestRange& range = m.sources[0].ranges[0];
      EXPECT_EQ(range.sourceStart, c.from);
      EXPECT_EQ(range.sourceEnd, c.to);
      const std::vector<std::uint64_t> kept = keptStarts(member(id, "sources/source-001/records.jsonl"));
      const auto at = std::find(kept.begin(), kept.end(), c.hit);
      ASSERT_NE(at, kept.end()) << "the hit's record is not one of the kept records";
      EXPECT_EQ(static_cast<std::size_t>(at - kept.begin()), c.before);
      EXPECT_EQ(static_cast<std::size_t>(kept.end() - at), c.after + 1u);
      EXPECT_EQ(range.records, kept.size());
    }
  }
}

// Without seconds, correlated logs take 15 s around the hits and say so; a hit without any time leaves
// them out and says why.
TEST_F(EvidenceCaptureSourcesTest, CorrelatedLogsWithoutATimeContextOrWithoutHitTimes) {
  const std::string hitsText = timedLog("app", 20, 10);
  const std::string otherText = timedLog("db", 30, 7);
  {
    EvidenceCaptureRequest request = newRequest();
    EvidenceCaptureSource hits = logSource("app.log", hitsText, u"hits");
    hits.hits.push_back(hitAt(hitsText, "app line 10"));
    request.sources.push_back(std::move(hits));
    request.sources.push_back(logSource("db.log", otherText, u"correlated"));
    const EvidenceManifest m = manifestOf(capture(std::move(request)));
    ASSERT_FALSE(m.limitations.empty());
    EXPECT_EQ(m.limitations.front(),
              u"No time context was given: correlated sources were captured 15 s before the first hit and "
              u"after the last.");
    EXPECT_EQ(m.context.timeBeforeMs, 15'000);
  }
  {
    const std::string plain = "no time here\nthe failure\nnothing after\n";
    EvidenceCaptureRequest request = newRequest();
    EvidenceCaptureSource hits = logSource("plain.log", plain, u"hits");
    hits.format = makeSharedFormatContext(makeFormatContext(kFormatText, {}, {}));
    hits.hits.push_back(hitAt(plain, "the failure"));
    request.sources.push_back(std::move(hits));
    request.sources.push_back(logSource("db.log", otherText, u"correlated"));
    const EvidenceManifest m = manifestOf(capture(std::move(request)));
    ASSERT_EQ(m.sources.size(), 2u);
    EXPECT_EQ(m.sources[1].state, u"unavailable");
    EXPECT_EQ(m.sources[1].notes,
              std::vector<std::u16string>{u"no time window: the hits have no date and time"});
    EXPECT_FALSE(m.completeness.complete);
  }
}

// A package with a log's parsed records, an event log's events around a hit event and a Metric Set's
// samples of the hits' window reads back VALID.
TEST_F(EvidenceCaptureSourcesTest, EventsAndParsedRecordsAreMembersOfAValidPackage) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const std::string evtx = test::sharedFixture("evtx/sysmon.evtx");
  const EventRangeResult all = readEventRange(openEventLogChannel, utf8ToUtf16(evtx), {}, 0,
                                              std::numeric_limits<std::int64_t>::max() / 2,
                                              EventRangeDirection::AfterTrigger, 3, nullptr, false);
  ASSERT_TRUE(all.error.empty()) << toUtf8(all.error);
  ASSERT_FALSE(all.events.empty());
  const CapturedEvent& target = all.events.back();

  const std::string logText = timedLog("app", 5, 10) + stamp(50) + " ERROR password=Hunter2Secret\n";
  EvidenceCaptureRequest request = newRequest();
  request.manifest.context.recordsBefore = 1;
  request.manifest.context.parsedRecords = true;
  request.manifest.context.timeBeforeMs = 1'000;
  request.manifest.context.timeAfterMs = 1'000;
  EvidenceCaptureSource hits = logSource("app.log", logText, u"hits");
  hits.hits.push_back(hitAt(logText, stamp(50)));
  request.sources.push_back(std::move(hits));
  EvidenceEventSource log;
  log.sourceText = utf8ToUtf16(evtx);
  log.name = u"sysmon.evtx";
  EvidenceCaptureHit eventHit;
  eventHit.recordId = target.recordId;
  eventHit.time = {TimeKind::instant, target.time};
  eventHit.resultIndex = 1;
  log.hits.push_back(eventHit);
  request.eventSources.push_back(std::move(log));
  // Samples around the log's hit at 08:00:50, the last hit: two in the window (one not valid), one after.
  const std::int64_t hitTicks = *parseUtcTimeText(utf8ToUtf16(stamp(50)));
  MetricDefinition cpu;
  cpu.name = u"CPU";
  cpu.object = u"Processor";
  cpu.counter = u"% Processor Time";
  cpu.instance = u"_Total";
  history[u"CPU"] = {{hitTicks, 42.5, 2, MetricQuality::Valid, 0},
                     {hitTicks + 5'000'000, 0, 3, MetricQuality::AccessDenied, 0},
                     {hitTicks + 20 * kTicksPerSecond, 1.0, 4, MetricQuality::Valid, 0}};
  EvidenceMetricsInput set;
  set.name = u"Host";
  set.setId = u"host";
  set.metrics = {cpu, MetricDefinition{}};
  set.metrics[1].name = u"Disk";
  request.metricSets.push_back(std::move(set));
  const std::u16string id = capture(std::move(request));
  expectValid(id);

  const std::string records = member(id, "sources/source-001/records.jsonl");
  EXPECT_NE(records.find("\"rec\""), std::string::npos);
  EXPECT_NE(records.find("\"hit\":true"), std::string::npos);
  EXPECT_NE(records.find("app line 4"), std::string::npos);
  EXPECT_EQ(records.find("Hunter2Secret"), std::string::npos);
  const std::string events = member(id, "sources/source-002/events.jsonl");
  EXPECT_NE(events.find("\"rid\":" + std::to_string(target.recordId) + ","), std::string::npos);
  EXPECT_NE(events.find("\"hit\":true"), std::string::npos);
  EXPECT_EQ(events.back(), '\n');

  EXPECT_EQ(member(id, "sources/source-003/metrics.jsonl"),
            "{\"smp\":{\"m\":0,\"t\":\"2026-03-01T08:00:50.0000000Z\",\"v\":42.5,\"o\":2}}\n"
            "{\"smp\":{\"m\":0,\"t\":\"2026-03-01T08:00:50.5000000Z\",\"v\":null,\"q\":\"access "
            "denied\",\"o\":3}}\n");

  const EvidenceManifest m = manifestOf(id);
  ASSERT_EQ(m.sources.size(), 3u);
  EXPECT_EQ(m.sources[1].kind, ManifestSourceKind::eventLog);
  EXPECT_EQ(m.sources[2].kind, ManifestSourceKind::metrics);
  EXPECT_EQ(m.sources[2].samples, 2u);
  ASSERT_EQ(m.sources[2].metrics.size(), 2u);
  EXPECT_EQ(m.sources[2].metrics[1].problem, u"no samples were collected in the window");
  EXPECT_EQ(m.sources[2].state, u"partial");
  EXPECT_GE(m.sources[1].events, 1u);
  std::vector<std::u16string> roles;
  for (const ManifestArtifact& artifact : m.artifacts) roles.push_back(artifact.role);
  EXPECT_EQ(roles, (std::vector<std::u16string>{u"original", u"records", u"events", u"metrics", u"readme"}));
  EXPECT_EQ(status.hits, 2u);
}

// A searched event log that no tab holds any more: its hit events are read from the file at their own
// times, and an event the file does not hold is named. The log hit keeps its line number, and the log's
// entry says which file and generation was searched.
TEST_F(EvidenceCaptureSourcesTest, EventsOfALogNoTabHoldsAreReadFromItsFile) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const std::string evtx = test::sharedFixture("evtx/sysmon.evtx");
  const EventRangeResult all = readEventRange(openEventLogChannel, utf8ToUtf16(evtx), {}, 0,
                                              std::numeric_limits<std::int64_t>::max() / 2,
                                              EventRangeDirection::AfterTrigger, 40, nullptr, false);
  ASSERT_GE(all.events.size(), 40u) << toUtf8(all.error);
  const CapturedEvent& early = all.events[3];
  const CapturedEvent& late = all.events[39];

  const std::string logText = timedLog("app", 5, 10);
  EvidenceCaptureRequest request = newRequest();
  EvidenceCaptureSource hits = logSource("app.log", logText, u"hits");
  hits.generation = 3;
  EvidenceCaptureHit logHit = hitAt(logText, "app line 2");
  logHit.line = 3;
  hits.hits.push_back(logHit);
  request.sources.push_back(std::move(hits));
  EvidenceEventSource log;
  log.sourceText = utf8ToUtf16(evtx);
  log.name = u"sysmon.evtx";
  for (const auto& [id, time, index] : {std::tuple{late.recordId, late.time, 1},
                                        {early.recordId, early.time, 2},
                                        {std::uint64_t{999'999}, early.time, 3}}) {
    EvidenceCaptureHit hit;
    hit.recordId = id;
    hit.time = {TimeKind::instant, time};
    hit.resultIndex = static_cast<std::uint64_t>(index);
    log.hits.push_back(hit);
  }
  request.eventSources.push_back(std::move(log));
  const std::u16string id = capture(std::move(request));
  expectValid(id);

  const std::string events = member(id, "sources/source-002/events.jsonl");
  const std::size_t first = events.find("\"rid\":" + std::to_string(early.recordId) + ",");
  const std::size_t second = events.find("\"rid\":" + std::to_string(late.recordId) + ",");
  ASSERT_NE(first, std::string::npos) << events;
  ASSERT_NE(second, std::string::npos) << events;
  EXPECT_LT(first, second) << "oldest first";
  EXPECT_EQ(events.find("\"rid\":999999,"), std::string::npos);
  EXPECT_EQ(std::count(events.begin(), events.end(), '\n'), 2);
  std::size_t marked = 0;
  for (std::size_t at = events.find("\"hit\":true"); at != std::string::npos;
       at = events.find("\"hit\":true", at + 1))
    ++marked;
  EXPECT_EQ(marked, 2u) << "each line is a hit";

  const EvidenceManifest m = manifestOf(id);
  ASSERT_EQ(m.sources.size(), 2u);
  EXPECT_EQ(m.sources[1].state, u"partial");
  EXPECT_EQ(m.sources[1].notes, (std::vector<std::u16string>{u"event 999999 is no longer in the log"}));
  EXPECT_EQ(m.sources[1].events, 2u);
  EXPECT_EQ(m.sources[0].generation, 3u);
  EXPECT_EQ(m.sources[0].fileId.size(), 49u);
  ASSERT_FALSE(m.hits.empty());
  EXPECT_EQ(m.hits.front().line, 3u);
  EXPECT_EQ(m.hits.front().resultIndex, 0u);
}

// A log renamed by rotation is followed to its new name; one replaced by another file is reported.
TEST_F(EvidenceCaptureSourcesTest, ALogMovedSinceTheSearchIsFoundAgainOrReported) {
  const std::string text = timedLog("app", 10, 10);
  {
    EvidenceCaptureRequest request = newRequest();
    EvidenceCaptureSource source = logSource("rotated.log", text, u"hits");
    source.hits.push_back(hitAt(text, "app line 5"));
    request.sources.push_back(std::move(source));
    std::filesystem::rename(folder.path("rotated.log"), folder.path("rotated.log.1"));
    folder.write("rotated.log", "a new generation\n");
    const EvidenceManifest m = manifestOf(capture(std::move(request)));
    ASSERT_EQ(m.sources.size(), 1u);
    EXPECT_EQ(m.sources[0].path, folder.wide("rotated.log.1"));
    EXPECT_EQ(m.sources[0].notes,
              std::vector<std::u16string>{u"found again by its file identity as " +
                                          folder.wide("rotated.log.1") + u" (renamed since the search)"});
    EXPECT_TRUE(m.completeness.complete);
  }
  {
    EvidenceCaptureRequest request = newRequest();
    EvidenceCaptureSource gone = logSource("gone.log", text, u"hits");
    gone.hits.push_back(hitAt(text, "app line 5"));
    EvidenceCaptureSource kept = logSource("kept.log", text, u"hits");
    kept.hits.push_back(hitAt(text, "app line 2"));
    request.sources.push_back(std::move(gone));
    request.sources.push_back(std::move(kept));
    std::filesystem::remove(folder.path("gone.log"));
    folder.write("gone.log", text);  // the same bytes, but another file
    const EvidenceManifest m = manifestOf(capture(std::move(request)));
    ASSERT_EQ(m.sources.size(), 2u);
    EXPECT_EQ(m.sources[0].state, u"unavailable");
    ASSERT_EQ(m.sources[0].notes.size(), 1u);
    EXPECT_TRUE(m.sources[0].notes[0].starts_with(u"the file searched is gone"));
    EXPECT_FALSE(m.completeness.complete);
    EXPECT_EQ(m.sources[1].state, u"complete");
  }
}

// How a source is read: as the tab that held it chose (a View As choice stays), else as its format is
// detected when the capture finds it on disk, and then the same way when its records are written.
TEST_F(EvidenceCaptureSourcesTest, ASourceIsReadAsItsTabChoseOrAsItIsDetectedAgain) {
  std::string json;
  for (int i = 0; i < 10; ++i)
    json +=
        R"({"time":")" + stamp(i * 10) + R"(","level":"INFO","msg":"app line )" + std::to_string(i) + "\"}\n";
  const std::u16string searchedAs = formatIdText(FormatReference{kFormatText, {}});
  const auto source = [&](const std::string& name, bool findOnDisk) {
    EvidenceCaptureSource made = logSource(name, json, u"hits");
    made.format = makeSharedFormatContext(makeFormatContext(kFormatText, {}, {}));
    made.formatId = searchedAs;
    made.findOnDisk = findOnDisk;
    made.hits.push_back(hitAt(json, "app line 5"));
    return made;
  };
  // Parsed records show the format each was read with: fields for JSON lines, none for plain text.
  const auto newParsedRequest = [] {
    EvidenceCaptureRequest request = newRequest();
    request.manifest.context.parsedRecords = true;
    return request;
  };
  {
    EvidenceCaptureRequest request = newParsedRequest();
    request.sources.push_back(source("viewas.log", false));
    const std::u16string id = capture(std::move(request));
    EXPECT_TRUE(manifestOf(id).sources.at(0).notes.empty());
    const std::string records = member(id, "sources/source-001/records.jsonl");
    EXPECT_NE(records.find(R"("text":"{\"time\")"), std::string::npos) << records;
    EXPECT_EQ(records.find("\"msg\""), std::string::npos) << records;
  }
  {
    EvidenceCaptureRequest request = newParsedRequest();
    request.sources.push_back(source("closed.log", true));
    const std::u16string id = capture(std::move(request));
    const EvidenceManifest m = manifestOf(id);
    EXPECT_EQ(m.sources.at(0).notes,
              std::vector<std::u16string>{u"read as " + formatIdText(FormatReference{kFormatJsonl, {}}) +
                                          u" (it was searched as " + searchedAs + u")"});
    EXPECT_NE(member(id, "sources/source-001/records.jsonl").find(R"(["msg","app line 5"])"),
              std::string::npos);
    EXPECT_TRUE(m.completeness.complete);
  }
  {
    EvidenceCaptureRequest request = newRequest();
    request.sources.push_back(source("rewritten.log", true));
    EvidenceCaptureSource kept = logSource("kept.log", timedLog("app", 10, 10), u"hits");
    kept.hits.push_back(hitAt(timedLog("app", 10, 10), "app line 2"));
    request.sources.push_back(std::move(kept));
    // Rewritten in place (the same file) as plain text once its records were found.
    const EvidenceManifest m = manifestOf(capture(std::move(request), [&] {
      std::ofstream(folder.path("rewritten.log"), std::ios::binary | std::ios::trunc)
          << std::string(json.size() / 20 + 1, 'x').append("\n") + std::string(json.size(), 'p') + "\n";
    }));
    ASSERT_EQ(m.sources.size(), 2u);
    EXPECT_EQ(m.sources[0].state, u"unavailable");
    EXPECT_EQ(m.sources[0].notes.back(),
              u"the file is read differently now than when its records were found");
    EXPECT_EQ(m.sources[1].state, u"complete");
    EXPECT_FALSE(m.completeness.complete);
  }
}

// The scope inventory lists what the search reached; the line of the hits' log and the package's source
// name each other, and verification checks the counts.
TEST_F(EvidenceCaptureSourcesTest, TheScopeInventoryIsAMemberBoundToItsSources) {
  const std::string text = timedLog("app", 10, 10);
  EvidenceCaptureRequest request = newRequest();
  request.manifest.scope.present = true;
  request.manifest.scope.inventory = u"complete";
  request.manifest.scope.searchState = u"completed";
  request.manifest.scope.matches = request.manifest.scope.stored = 1;
  EvidenceCaptureSource source = logSource("app.log", text, u"hits");
  source.hits.push_back(hitAt(text, "app line 5"));
  source.scopeEntry = 1;
  request.sources.push_back(std::move(source));
  ScopeInventoryLine searched;
  searched.n = 1;
  searched.name = u"app.log";
  searched.searchedBytes = text.size();
  searched.matches = 1;
  ScopeInventoryLine skipped;
  skipped.n = 2;
  skipped.outcome = ScopeOutcome::skipped;
  skipped.name = u"big.bin";
  skipped.reason = u"not text";
  request.scope = {searched, skipped};
  const std::u16string id = capture(std::move(request));
  expectValid(id);

  const std::string inventory = member(id, "scope/sources.jsonl");
  EXPECT_NE(inventory.find("\"evidenceSource\":1"), std::string::npos) << inventory;
  EXPECT_NE(inventory.find("\"outcome\":\"skipped\""), std::string::npos);
  const EvidenceManifest m = manifestOf(id);
  EXPECT_EQ(m.sources[0].scopeEntry, 1u);
  EXPECT_EQ(m.scope.counts.entries, 2u);
  EXPECT_EQ(m.scope.counts.skipped, 1u);
  EXPECT_EQ(m.scope.counts.withMatches, 1u);
  EXPECT_EQ(m.scope.counts.evidenceSources, 1u);
}

}  // namespace
}  // namespace qv
