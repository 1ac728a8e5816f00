#include "evidence/wholefile/WholeFileMember.h"

#include <gtest/gtest.h>

#include "core/export/ExportSink.h"
#include "core/ids/Sha256.h"
#include "core/text/utf/Utf.h"
#include "evidence/support/EvidenceTestData.h"
#include "evidence/zip/ZipReader.h"
#include "evidence/zip/ZipWriter.h"

namespace qv {
namespace {

struct Kept {
  WholeFileMember::Input input;
  std::string member;  // the member's bytes as read back from the archive
  int slices = 0;
  std::optional<WholeFileFailure> failure;
  ManifestArtifact artifact;
  ManifestRange range;
};

// Keeps `content` (of which the first `length` bytes were there when asked) as a whole-file member.
Kept keep(const std::string& content, std::uint64_t length, std::u16string_view name = u"app.log",
          const std::function<void(test::MemoryByteSource&, int)>& betweenSlices = {}) {
  Kept kept;
  test::MemoryByteSource file(std::vector<std::uint8_t>(content.begin(), content.end()));
  kept.input = {&file, std::u16string(name), length, 1, 0, 1u << 30, nullptr};
  auto redactor = compileRedactionRules({}, u"", u"");
  EXPECT_TRUE(redactor);
  WholeFileMember member(kept.input, std::move(*redactor));
  MemorySink sink;
  ZipWriter writer(sink, 0);
  while (member.step(writer)) {
    ++kept.slices;
    if (betweenSlices) betweenSlices(file, kept.slices);
  }
  kept.failure = member.failure();
  if (!member.written()) return kept;
  ++kept.slices;
  kept.artifact = member.artifact();
  kept.range = member.range();
  EXPECT_TRUE(writer.finish());
  test::MemoryByteSource archive(std::vector<std::uint8_t>(sink.bytes().begin(), sink.bytes().end()));
  auto reader = ZipReader::open(archive, archive.size());
  EXPECT_TRUE(reader);
  auto bytes = reader->readAll(reader->entries().at(0), 1u << 30);
  EXPECT_TRUE(bytes);
  kept.member.assign(bytes->begin(), bytes->end());
  EXPECT_EQ(reader->entries()[0].name, member.artifact().path);
  return kept;
}

std::u16string shaOf(std::string_view bytes) {
  return sha256Hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(WholeFileMemberTest, AFileWithoutSecretsIsKeptByteForByte) {
  const auto log = test::logBytes(17u << 20, 3);
  const std::string content = "\xEF\xBB\xBF" + std::string(log.begin(), log.end());
  const Kept kept = keep(content, content.size());
  ASSERT_FALSE(kept.failure);
  EXPECT_EQ(kept.slices, 3);  // 8 + 8 + 1 MiB
  EXPECT_TRUE(kept.member == content);
  EXPECT_EQ(kept.artifact.sha256, kept.artifact.originalSha256);
  EXPECT_EQ(kept.artifact.sha256, shaOf(content));
  EXPECT_TRUE(kept.artifact.exactSourceBytes);
  EXPECT_EQ(kept.artifact.path, "sources/source-001/app.log");
  EXPECT_EQ(kept.range.sourceEnd, content.size());
  EXPECT_EQ(kept.range.artifactLength, content.size());
}

TEST(WholeFileMemberTest, PlantedSecretsDoNotSurvive) {
  const std::string content =
      "08:00:01 INFO login user=alice password=hunter2-planted ok\r\n"
      "08:00:02 DEBUG Authorization: Bearer plantedTokenABCDEFGHIJ0123456789\n"
      "08:00:03 INFO key AKIAIOSFODNN7PLANTED used\n"
      "-----BEGIN RSA PRIVATE KEY-----\n"
      "MIIEpAIBAAKCAQEAplantedkeymaterialline1\n"
      "plantedkeymaterialline2==\n"
      "-----END RSA PRIVATE KEY-----\n"
      "08:00:04 INFO done\n";
  const Kept kept = keep(content, content.size());
  ASSERT_FALSE(kept.failure);
  for (const std::string_view secret :
       {"hunter2-planted", "plantedTokenABCDEFGHIJ0123456789", "AKIAIOSFODNN7PLANTED",
        "plantedkeymaterialline1", "plantedkeymaterialline2"}) {
    EXPECT_EQ(kept.member.find(secret), std::string::npos) << secret << " in\n" << kept.member;
  }
  EXPECT_NE(kept.member.find("08:00:04 INFO done\n"), std::string::npos);
  EXPECT_NE(kept.member.find("ok\r\n"), std::string::npos);  // line ends kept as they were
  EXPECT_FALSE(kept.artifact.exactSourceBytes);
  EXPECT_GE(kept.artifact.replacements, 4u);
  EXPECT_EQ(kept.artifact.originalSha256, shaOf(content));  // of the file as read
  EXPECT_EQ(kept.range.lines, 8u);
  // The range names the lines redaction changed; every byte between them is the file's own.
  const std::vector<ManifestSpan>& changed = kept.range.changed;
  ASSERT_GE(changed.size(), 2u);
  EXPECT_LE(changed.size(), 5u);
  std::uint64_t source = 0;
  std::uint64_t stored = 0;
  for (std::size_t i = 0; i <= changed.size(); ++i) {
    const std::uint64_t sourceTo = i < changed.size() ? changed[i].sourceStart : content.size();
    const std::uint64_t storedTo = i < changed.size() ? changed[i].artifactOffset : kept.member.size();
    ASSERT_EQ(sourceTo - source, storedTo - stored) << i;
    EXPECT_EQ(kept.member.substr(stored, storedTo - stored), content.substr(source, sourceTo - source)) << i;
    if (i == changed.size()) break;
    source = changed[i].sourceEnd;
    stored = changed[i].artifactOffset + changed[i].artifactLength;
  }
  EXPECT_EQ(changed.front().sourceStart, 0u);           // the first line holds a password
  EXPECT_LT(changed.back().sourceEnd, content.size());  // the last line is kept as it was
}

TEST(WholeFileMemberTest, TheLengthAtTheRequestIsTheEnd) {
  const std::string content = "first line\nsecond line that grows\n";
  const Kept grown = keep(content, 20);
  ASSERT_FALSE(grown.failure);
  EXPECT_EQ(grown.member, content.substr(0, 20));

  const Kept empty = keep("", 0);
  ASSERT_FALSE(empty.failure);
  EXPECT_EQ(empty.member, "");
  EXPECT_EQ(empty.range.sourceEnd, 0u);
  EXPECT_EQ(empty.range.lines, 0u);

  // Truncated below its length while it is saved.
  const auto log = test::logBytes(10u << 20, 4);
  const Kept truncated = keep(std::string(log.begin(), log.end()), log.size(), u"app.log",
                              [](test::MemoryByteSource& file, int) { file.bytes().resize(1000); });
  ASSERT_TRUE(truncated.failure);
  EXPECT_EQ(truncated.failure->code, "source_unavailable");
  EXPECT_EQ(truncated.failure->message, u"The file could not be read to its end (it was truncated?)");
}

TEST(WholeFileMemberTest, MemberNamesAreSafe) {
  const std::pair<std::u16string, std::string> cases[] = {{u"app.log", "app.log"},
                                                          {u"..hidden log", "hidden_log"},
                                                          {u"", "file.log"},
                                                          {u"original.txt", "file.log"},
                                                          {u"records.jsonl", "file.log"},
                                                          {u"журнал.log", "______.log"},
                                                          {std::u16string(70, u'a'), std::string(64, 'a')}};
  for (const auto& [name, member] : cases) EXPECT_EQ(wholeFileMemberName(name), member) << toUtf8(name);
}

}  // namespace
}  // namespace qv
