#include "formats/probe/SourceProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/record/ParsedRecord.h"
#include "support/files/TempFolder.h"
#include "support/sources/MemorySource.h"

namespace qv {
namespace {

using test::MemorySource;
using test::TempFolder;

std::string jsonLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += R"({"time":"2026-03-01T10:00:)" + std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60) +
            R"(Z","level":"info","msg":"request )" + std::to_string(i) + "\"}\n";
  }
  return text;
}

std::string utf16le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

std::string randomBytes(std::size_t n) {
  std::mt19937 random(7);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xFF);
  return out;
}

TEST(SourceProbeTest, RealFilesGetEncodingTextnessAndFormat) {
  TempFolder temp;
  const std::string logLines =
      "2026-03-01 10:00:00.000 INFO  [main] Started\n"
      "2026-03-01 10:00:01.000 ERROR [main] Failed\n"
      "\tat com.example.App.run(App.java:10)\n"
      "2026-03-01 10:00:02.000 WARN  [main] Retrying\n";
  std::string bigLog;
  while (bigLog.size() < 300'000) bigLog += logLines;
  struct Case {
    const char* name;
    std::string bytes;
    EncodingKind encoding;
    bool binary;
    FormatKind format;
  };
  const Case kCases[] = {
      {"events.jsonl", jsonLines(2'000), EncodingKind::Utf8, false, kFormatJsonl},
      {"app.log", bigLog, EncodingKind::Utf8, false, kFormatAppLog},
      {"wide.log", "\xFF\xFE" + utf16le(logLines + logLines), EncodingKind::Utf16Le, false, kFormatAppLog},
      {"nobom.txt", utf16le("plain words of a note\nand another line of it\n"), EncodingKind::Utf16Le, false,
       kFormatText},
      {"blob.bin", randomBytes(200'000), EncodingKind::CodePage, true, kFormatText},
      {"empty.log", "", EncodingKind::Utf8, false, kFormatText},
  };
  for (const auto& c : kCases) {
    temp.write(c.name, c.bytes);
    auto source = FileSource::open(temp.wide(c.name));
    ASSERT_TRUE(source) << c.name;
    auto probe = probeSource(**source, temp.wide(c.name), {});
    ASSERT_TRUE(probe) << c.name;
    EXPECT_EQ(probe->size, c.bytes.size()) << c.name;
    EXPECT_EQ(probe->encoding.kind, c.encoding) << c.name;
    EXPECT_EQ(probe->isBinary, c.binary) << c.name;
    EXPECT_EQ(probe->format.format.kind, c.format) << c.name;
    EXPECT_EQ(probe->context == nullptr, c.binary) << c.name;
    if (probe->context) {
      EXPECT_EQ(probe->context->kind, c.format) << c.name;
    }
  }
}

TEST(SourceProbeTest, TailSampleIsDecodedFromTheEndOfALargeFile) {
  std::string bytes = jsonLines(5'000);
  MemorySource source(bytes);
  SourceProbe probe = probeSourceOfSize(source, bytes.size(), u"x.jsonl", {});
  EXPECT_FALSE(probe.tail.empty());
  EXPECT_NE(probe.tail.find(u"request 4999"), std::u16string::npos);
  EXPECT_EQ(probe.head.find(u"request 4999"), std::u16string::npos);
}

// Probes that follow recycled ones decode into the memory of those before: each must see its own samples
// only, in every encoding, with or without a tail, and find what a first probe finds.
TEST(SourceProbeTest, AProbeAfterRecycledOnesHoldsOnlyItsOwnSamples) {
  const std::string small = "2026-03-01 10:00:00 INFO one\n2026-03-01 10:00:01 WARN two\n";
  const std::string wide = "\xFF\xFE" + utf16le(small);
  const std::string large = jsonLines(5'000);
  const std::pair<std::string, std::u16string_view> files[] = {
      {large, u"x.jsonl"}, {small, u"a.log"}, {large, u"y.jsonl"}, {wide, u"w.log"}, {"", u"empty.log"}};
  std::vector<SourceProbe> fresh;
  for (const auto& [bytes, name] : files) {
    MemorySource source(bytes);
    fresh.push_back(probeSourceOfSize(source, bytes.size(), name, {}));
  }
  for (std::size_t i = 0; i < std::size(files); ++i) {
    MemorySource source(files[i].first);
    SourceProbe probe = probeSourceOfSize(source, files[i].first.size(), files[i].second, {});
    const std::string label = toUtf8(files[i].second);
    EXPECT_EQ(probe.head, fresh[i].head) << label;
    EXPECT_EQ(probe.tail, fresh[i].tail) << label;
    EXPECT_EQ(probe.encoding.kind, fresh[i].encoding.kind) << label;
    EXPECT_EQ(probe.format.format.kind, fresh[i].format.format.kind) << label;
    recycleProbeSamples(probe);
    EXPECT_TRUE(probe.head.empty() && probe.tail.empty()) << label;
    EXPECT_EQ(probe.format.detection.headLayout.text, nullptr) << label;
  }
}

TEST(SourceProbeTest, ContextParsesRecordsOfTheFile) {
  const std::string bytes = jsonLines(50);
  MemorySource source(bytes);
  SourceProbe probe = probeSourceOfSize(source, bytes.size(), u"x.jsonl", {});
  ASSERT_TRUE(probe.context);
  ParsedRecord record;
  EXPECT_TRUE(probe.context->parseLine(
      u"{\"time\":\"2026-03-01T10:00:00Z\",\"level\":\"warn\",\"msg\":\"m\"}", record));
  EXPECT_NE(record.fieldByName(u"msg"), nullptr);
}

TEST(SourceProbeTest, ForcedEncodingIsUsed) {
  const std::string bytes = "caf\xE9 au lait\n";
  MemorySource source(bytes);
  ProbeOptions options;
  options.encoding = EncodingChoice::Windows1252;
  SourceProbe probe = probeSourceOfSize(source, bytes.size(), u"a.txt", options);
  EXPECT_EQ(probe.encoding.kind, EncodingKind::CodePage);
  EXPECT_EQ(probe.head.substr(0, 4), u"caf\u00E9");
}

// A source whose size query fails, as a file on a share that went away.
class SizeFails : public FileSource {
 public:
  SizeFails() : FileSource(UniqueHandle{}, false) {}
  Result<std::uint64_t> size() override { return makeError(ErrorKind::TimedOut, "SizeFails: size"); }
};

TEST(SourceProbeTest, SizeErrorIsPassedOn) {
  SizeFails source;
  auto probe = probeSource(source, u"share.log", {});
  ASSERT_FALSE(probe);
  EXPECT_EQ(probe.error().kind, ErrorKind::TimedOut);
}

class FailingReads : public ByteSource {
 public:
  Result<std::uint64_t> readAt(std::uint64_t, std::span<std::uint8_t>) override {
    return makeError(ErrorKind::IoError, "FailingReads: read");
  }
};

TEST(SourceProbeTest, UnreadableSamplesGiveUtf8PlainTextThatIsNotBinary) {
  FailingReads source;
  SourceProbe probe = probeSourceOfSize(source, 500'000, u"gone.log", {});
  EXPECT_EQ(probe.size, 500'000u);
  EXPECT_EQ(probe.encoding.kind, EncodingKind::Utf8);
  EXPECT_FALSE(probe.isBinary);
  EXPECT_EQ(probe.format.format.kind, kFormatText);
  EXPECT_TRUE(probe.context);
}

TEST(SourceProbeTest, FolderRulesAndProfileClaimsDecideAsInATab) {
  TempFolder temp;
  temp.write(".varnek", R"({"rules": [{"match": "*.log", "format": "builtin:jsonl"}], "root": true})");
  temp.write("notes.log", "plain words of a note\nand another line\n");
  temp.write("gate.ops", "2026-03-01 10:00:00 open\n2026-03-01 10:00:01 shut\n");
  FormatDefinition definition;
  definition.id = u"ops.gate";
  definition.name = u"Gate";
  definition.fileMatch = FileMatch{{u"ops"}, {}, {}, 1};
  auto profile = checkFormatProfile(std::move(definition));
  ASSERT_TRUE(profile->isUsable());

  ProbeOptions chosen;
  chosen.folderConfiguration = makeLocalConfigStore();
  chosen.customFormats = std::make_shared<CustomProfileList>(CompiledFormatList{profile});
  struct Case {
    const char* name;
    bool withChoices;
    FormatKind format;
    FormatSource source;
  };
  const Case kCases[] = {
      {"notes.log", true, kFormatJsonl, FormatSource::FolderRule},
      {"notes.log", false, kFormatText, FormatSource::Fallback},
      {"gate.ops", true, kFormatCustom, FormatSource::ProfileAssociation},
      {"gate.ops", false, kFormatText, FormatSource::Fallback},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.withChoices ? " with the user's choices" : " alone"));
    auto source = FileSource::open(temp.wide(c.name));
    ASSERT_TRUE(source);
    auto probe = probeSource(**source, temp.wide(c.name), c.withChoices ? chosen : ProbeOptions{});
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->format.format.kind, c.format);
    EXPECT_EQ(probe->format.source, c.source);
    ASSERT_TRUE(probe->context);
    EXPECT_EQ(probe->context->kind, c.format);
    EXPECT_EQ(probe->context->customFormat != nullptr, c.format == kFormatCustom);
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(RedetectSourceTest, FindsEncodingFormatAndLineEndingsAgain) {
  std::string bytes;
  for (int i = 0; i < 3'000; ++i) {
    bytes += R"({"time":"2026-03-01T10:00:00Z","level":"info","msg":"m )" + std::to_string(i) + "\"}\r\n";
  }
  MemorySource source(bytes);
  SourceRedetection found = redetectSource(source, bytes.size(), false, u"new.jsonl", {}, std::nullopt);
  EXPECT_EQ(found.encoding.kind, EncodingKind::Utf8);
  EXPECT_EQ(found.format.kind, kFormatJsonl);
  ASSERT_TRUE(found.context);
  EXPECT_EQ(found.context->kind, kFormatJsonl);
  EXPECT_EQ(found.lineEndings, u"CRLF");

  SourceRedetection forced = redetectSource(source, bytes.size(), false, u"new.jsonl", {}, kFormatText);
  EXPECT_EQ(forced.format.kind, kFormatText);
  EXPECT_EQ(forced.context->kind, kFormatText);
}

// Lines of 50 bytes ending in LF; records how far into the data any read reached.
class FarthestReadSource : public ByteSource {
 public:
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = (offset + i) % 50 == 49 ? '\n' : 'a';
    farthest = std::max<std::uint64_t>(farthest, offset + buffer.size());
    return std::uint64_t{buffer.size()};
  }
  std::uint64_t farthest = 0;
};

TEST(RedetectSourceTest, OnDemandSourceIsSampledWithinItsFirstMiB) {
  FarthestReadSource onDemand;
  SourceRedetection found = redetectSource(onDemand, 8'000'000, true, u"big.log", {}, std::nullopt);
  EXPECT_EQ(found.lineEndings, u"LF");
  EXPECT_EQ(onDemand.farthest, 1'048'576u);

  FarthestReadSource file;
  redetectSource(file, 8'000'000, false, u"big.log", {}, std::nullopt);
  EXPECT_EQ(file.farthest, 8'000'000u);
}

}  // namespace
}  // namespace qv
