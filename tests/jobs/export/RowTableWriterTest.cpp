#include "jobs/export/RowTableWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/text/Utf.h"

namespace qv {
namespace {

RowTable writerSampleTable() {
  RowTable table;
  table.columns = {u"A", u"B", u"C"};
  table.rows = {
      {u"plain", u"x,y", u" lead"},
      {u"tab\there", u"line\r\nbreak", u"say \"hi\""},
      {u"short", u"row"},                       // the third cell is written empty
      {u"long", u"row", u"of", u"four cells"},  // the fourth is dropped
      {u"semi;colon", u"inner space", u"\x01\\"},
  };
  return table;
}

std::string writtenTable(const RowTable& table, RowTableFormat format, ExportEncoding encoding) {
  MemorySink sink;
  EXPECT_TRUE(writeRowTable(table, format, encoding, sink, nullptr));
  return sink.bytes();
}

TEST(RowTableWriterTest, EachFormatWritesItsExactBytes) {
  struct Case {
    RowTableFormat format;
    std::string bytes;
  };
  const Case cases[] = {
      {RowTableFormat::Tsv,
       "A\tB\tC\r\n"
       "plain\tx,y\t lead\r\n"
       "tab here\tline  break\tsay \"hi\"\r\n"
       "short\trow\t\r\n"
       "long\trow\tof\r\n"
       "semi;colon\tinner space\t\x01\\\r\n"},
      {RowTableFormat::Csv,
       "A,B,C\r\n"
       "plain,\"x,y\",\" lead\"\r\n"
       "tab\there,\"line\r\nbreak\",\"say \"\"hi\"\"\"\r\n"
       "short,row,\r\n"
       "long,row,of\r\n"
       "semi;colon,inner space,\x01\\\r\n"},
      {RowTableFormat::JsonLines,
       "{\"A\":\"plain\",\"B\":\"x,y\",\"C\":\" lead\"}\r\n"
       "{\"A\":\"tab\\there\",\"B\":\"line\\r\\nbreak\",\"C\":\"say \\\"hi\\\"\"}\r\n"
       "{\"A\":\"short\",\"B\":\"row\",\"C\":\"\"}\r\n"
       "{\"A\":\"long\",\"B\":\"row\",\"C\":\"of\"}\r\n"
       "{\"A\":\"semi;colon\",\"B\":\"inner space\",\"C\":\"\\u0001\\\\\"}\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writtenTable(writerSampleTable(), c.format, ExportEncoding::Utf8), c.bytes)
        << static_cast<int>(c.format);
  }
}

TEST(RowTableWriterTest, AnEmptyTableIsTheMarkAndTheHeaderOnly) {
  RowTable empty;
  empty.columns = {u"A", u"B"};
  EXPECT_EQ(writtenTable(empty, RowTableFormat::JsonLines, ExportEncoding::Utf8), "");
  EXPECT_EQ(writtenTable(empty, RowTableFormat::JsonLines, ExportEncoding::Utf8WithMark), "\xEF\xBB\xBF");
  EXPECT_EQ(writtenTable(empty, RowTableFormat::Csv, ExportEncoding::Utf8WithMark),
            "\xEF\xBB\xBF"
            "A,B\r\n");
  EXPECT_EQ(writtenTable(empty, RowTableFormat::Tsv, ExportEncoding::Utf16LeWithMark),
            std::string("\xFF\xFE"
                        "A\0\t\0B\0\r\0\n\0",
                        12));
}

TEST(RowTableWriterTest, Utf16KeepsEveryUnitLowByteFirst) {
  RowTable table;
  table.columns = {u"\u00e9"};
  table.rows = {{u"\U0001F600"}};
  EXPECT_EQ(writtenTable(table, RowTableFormat::Tsv, ExportEncoding::Utf16LeWithMark),
            std::string("\xFF\xFE\xE9\x00\r\0\n\0\x3D\xD8\x00\xDE\r\0\n\0", 16));
  EXPECT_EQ(writtenTable(table, RowTableFormat::Csv, ExportEncoding::Utf8),
            "\xC3\xA9\r\n\xF0\x9F\x98\x80\r\n");
}

class CountingExportSink final : public ExportSink {
 public:
  Status write(std::string_view bytes) override {
    ++writes;
    total += bytes.size();
    if (failAt != 0 && writes == failAt) return makeError(ErrorKind::IoError, "export: write", 28);
    return ok();
  }
  int writes = 0;
  int failAt = 0;
  std::size_t total = 0;
};

RowTable wideRowTable(std::size_t rows) {
  RowTable table;
  table.columns = {u"Text"};
  table.rows.assign(rows, {std::u16string(1'000, u'x')});
  return table;
}

TEST(RowTableWriterTest, BytesGoToTheSinkInLargeBlocksAndItsErrorEndsTheWrite) {
  CountingExportSink sink;
  ASSERT_TRUE(writeRowTable(wideRowTable(1'000), RowTableFormat::Tsv, ExportEncoding::Utf8, sink, nullptr));
  // 1,002 bytes a line: a block every 262 rows, the rest at the end.
  EXPECT_EQ(sink.total, 6u + 1'000u * 1'002u);
  EXPECT_EQ(sink.writes, 4);

  CountingExportSink failing;
  failing.failAt = 2;
  const Status written =
      writeRowTable(wideRowTable(1'000), RowTableFormat::Tsv, ExportEncoding::Utf8, failing, nullptr);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, 28u);
  EXPECT_EQ(failing.writes, 2);
}

TEST(RowTableWriterTest, ASetCancelFlagEndsTheWriteWithinTheNextRowsAndWritesNothingMore) {
  std::atomic<bool> cancel{true};
  CountingExportSink sink;
  const Status written =
      writeRowTable(wideRowTable(1'000), RowTableFormat::Csv, ExportEncoding::Utf8, sink, &cancel);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ErrorKind::Cancelled);
  EXPECT_STREQ(written.error().context, "export cancelled");
  EXPECT_EQ(sink.writes, 0) << "the 255 rows before the check stay in the dropped buffer";
  // A table shorter than one check interval is never looked at for cancellation.
  EXPECT_TRUE(writeRowTable(wideRowTable(255), RowTableFormat::Csv, ExportEncoding::Utf8, sink, &cancel));
}

}  // namespace
}  // namespace qv
