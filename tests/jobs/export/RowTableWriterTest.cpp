/*
 * Checks the bytes that writeRowTable produces for TSV, CSV and JSON Lines in the three export
 * encodings. Small tables are compared with bytes written out by hand. Tricky and random tables
 * are compared with lineByLineBytes, a simpler way to build the same output, so both ways must
 * change together. The last tests count the calls to the sink to check block size, error handling
 * and cancellation.
 */
#include "jobs/export/RowTableWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Each row aims at a rule: separators and a leading space, line breaks and quotes, too few cells,
// too many cells, and characters that need care in one format but not in another.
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
  // The check sits inside the helper, so a failed write is reported even if the bytes written
  // before it look right. The null pointer means that the write cannot be cancelled.
  EXPECT_TRUE(writeRowTable(table, format, encoding, sink, nullptr));
  return sink.bytes();
}

TEST(RowTableWriterTest, EachFormatWritesItsExactBytes) {
  struct Case {
    RowTableFormat format;
    std::string bytes;
  };
  // TSV has no quoting: a tab, CR or LF inside a cell becomes one space each, so "\r\n" gives two.
  // CSV quotes cells with a comma, quote, line break or leading space and doubles inner quotes,
  // but leaves a tab alone. JSON Lines escapes instead, has no header line and repeats the column
  // names in each object.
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

TEST(RowTableWriterTest, NumberColumnsAreJsonNumbersAndStayTextElsewhere) {
  RowTable table;
  table.columns = {u"Name", u"Line", u"Offset"};
  // One flag per column. The text 20 is therefore a string under Name and a number under Line, and
  // an empty cell in a number column becomes null. 007 stays a string because JSON numbers may not
  // start with extra zeros. In CSV, -7 gets a leading apostrophe even though its column holds
  // numbers.
  table.numberColumns = {false, true, true};
  table.rows = {
      {u"20", u"20", u"3465"},
      {u"a", u"", u"-7"},
      // What is no JSON integer stays a string rather than making the line unreadable.
      {u"b", u"007", u"1e3\""},
  };
  EXPECT_EQ(writtenTable(table, RowTableFormat::JsonLines, ExportEncoding::Utf8),
            "{\"Name\":\"20\",\"Line\":20,\"Offset\":3465}\r\n"
            "{\"Name\":\"a\",\"Line\":null,\"Offset\":-7}\r\n"
            "{\"Name\":\"b\",\"Line\":\"007\",\"Offset\":\"1e3\\\"\"}\r\n");
  // The text formats do not change.
  EXPECT_EQ(writtenTable(table, RowTableFormat::Csv, ExportEncoding::Utf8),
            "Name,Line,Offset\r\n20,20,3465\r\na,,'-7\r\nb,007,\"1e3\"\"\"\r\n");
}

TEST(RowTableWriterTest, AnEmptyTableIsTheMarkAndTheHeaderOnly) {
  RowTable empty;
  empty.columns = {u"A", u"B"};
  EXPECT_EQ(writtenTable(empty, RowTableFormat::JsonLines, ExportEncoding::Utf8), "");
  EXPECT_EQ(writtenTable(empty, RowTableFormat::JsonLines, ExportEncoding::Utf8WithMark), "\xEF\xBB\xBF");
  // The literal is split because a hex escape takes all hex digits that follow: "\xBFA" would be
  // read as one escape.
  EXPECT_EQ(writtenTable(empty, RowTableFormat::Csv, ExportEncoding::Utf8WithMark),
            "\xEF\xBB\xBF"
            "A,B\r\n");
  // The length is given because the text contains zero bytes, at which a plain literal would end:
  // 2 for the mark and 5 units of 2 bytes make 12.
  EXPECT_EQ(writtenTable(empty, RowTableFormat::Tsv, ExportEncoding::Utf16LeWithMark),
            std::string("\xFF\xFE"
                        "A\0\t\0B\0\r\0\n\0",
                        12));
}

TEST(RowTableWriterTest, Utf16KeepsEveryUnitLowByteFirst) {
  RowTable table;
  table.columns = {u"\u00e9"};
  table.rows = {{u"\U0001F600"}};
  // The emoji is two units, D83D and DE00, each written low byte first. The sum is 2 for the mark,
  // 2 for the header letter, 4 for the emoji and 4 for each line end, 16 in all.
  EXPECT_EQ(writtenTable(table, RowTableFormat::Tsv, ExportEncoding::Utf16LeWithMark),
            std::string("\xFF\xFE\xE9\x00\r\0\n\0\x3D\xD8\x00\xDE\r\0\n\0", 16));
  EXPECT_EQ(writtenTable(table, RowTableFormat::Csv, ExportEncoding::Utf8),
            "\xC3\xA9\r\n\xF0\x9F\x98\x80\r\n");
}

// The line-by-line form: each row made as one text, then encoded. The writer encodes cells straight
// into its block and must give exactly these bytes.
std::string lineByLineBytes(const RowTable& table, RowTableFormat format, ExportEncoding encoding) {
  std::string out(exportByteOrderMark(encoding));
  // The header is an ordinary line whose cells are the column names, so names are quoted by the
  // same rules as cells. JSON Lines has none.
  if (format != RowTableFormat::JsonLines)
    appendExportText(out, rowTableLine(table.columns, table.columns, format), encoding);
  for (const auto& row : table.rows)
    appendExportText(out, rowTableLine(table.columns, row, format), encoding);
  return out;
}

void expectLineByLineBytes(const RowTable& table) {
  for (const RowTableFormat format : {RowTableFormat::Tsv, RowTableFormat::Csv, RowTableFormat::JsonLines}) {
    for (const ExportEncoding encoding :
         {ExportEncoding::Utf8, ExportEncoding::Utf8WithMark, ExportEncoding::Utf16LeWithMark}) {
      EXPECT_EQ(writtenTable(table, format, encoding), lineByLineBytes(table, format, encoding))
          << "format " << static_cast<int>(format) << ", encoding " << static_cast<int>(encoding);
    }
  }
}

TEST(RowTableWriterTest, TrickyCellsGiveTheBytesOfTheLineByLineForm) {
  // Half of a surrogate pair is a legal unit in a u16string but no character, so the encoder meets
  // it at the end of a cell, before other text and alone.
  const std::u16string highAlone(1, char16_t(0xD83D));
  const std::u16string lowAlone(1, char16_t(0xDE00));
  // At 400,000 units this cell is larger than one output block in each encoding, so it has to be
  // carried over a block boundary.
  std::u16string longCell;
  while (longCell.size() < 400'000) longCell += u"say \"a,b\"\r\n\u00e9\U0001F600\t\\x\x01 plain ascii run ";
  // The length 4 keeps the zero unit in the control character cell. Near the end, eight plain
  // characters come before an accent, and seven before an emoji, so its pair lies across the end
  // of the first eight-unit step.
  const std::vector<std::u16string> cells = {u"",
                                             u"\"",
                                             u"\"\"",
                                             u"a\"b",
                                             u",",
                                             u"x,y",
                                             u" lead",
                                             u"trail ",
                                             u" ",
                                             u"=1+2",
                                             u"-",
                                             u"@x",
                                             u"+ ",
                                             u"'",
                                             u"\r",
                                             u"\n",
                                             u"\r\n",
                                             u"\t",
                                             u"a\tb",
                                             std::u16string(u"\x01\x1f\x7f\0", 4),
                                             u"\\",
                                             u"\b\f",
                                             u"\u00e9\u4e2d\u2028",
                                             u"\U0001F600",
                                             highAlone,
                                             highAlone + u"x",
                                             lowAlone + u"x",
                                             u"x" + highAlone,
                                             u"12345678\u00e9",
                                             u"1234567\U0001F600abcdefgh",
                                             longCell};
  RowTable table;
  table.columns = {u"Na\"me", u"tab\tcol", u"\u00e9,\U0001F600"};
  // Each cell appears in the first column and again in the second, next to one seven places on;
  // the index wraps, so the last of the 31 cells is paired with number 6, " lead". Rows have two
  // cells for three columns, so the missing one is tested too.
  for (std::size_t i = 0; i < cells.size(); ++i)
    table.rows.push_back({cells[i], cells[(i + 7) % cells.size()]});
  // A row without cells must still give a full line of empty ones.
  table.rows.push_back({});
  expectLineByLineBytes(table);
  // An unpaired surrogate is U+FFFD in UTF-8, kept as it is in UTF-16.
  RowTable lone;
  lone.columns = {u"A"};
  lone.rows = {{highAlone}};
  EXPECT_EQ(writtenTable(lone, RowTableFormat::Tsv, ExportEncoding::Utf8), "A\r\n\xEF\xBF\xBD\r\n");
}

TEST(RowTableWriterTest, RandomCellsGiveTheBytesOfTheLineByLineForm) {
  // Characters that need quoting, escaping or more than one byte land at every offset of the eight-unit
  // steps.
  const char16_t alphabet[] = {u'a', u'b', u' ',   u',',   u'"',   u'\r', u'\n', u'\t', u'\\', 0x01,
                               0x7F, 0xE9, 0x4E2D, 0xD83D, 0xDE00, u'=',  u'-',  u'@',  u'+',  u'\''};
  // A fixed seed gives the same cells on each run with the same library, so a failure can be
  // repeated.
  std::mt19937 random(20240501);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  std::uniform_int_distribution<int> plain(0, 3);
  RowTable table;
  table.columns = {u"A", u"B", u"C", u"D"};
  for (int r = 0; r < 2'000; ++r) {
    std::vector<std::u16string> row;
    for (int c = 0; c < 4; ++c) {
      std::u16string cell(length(random), u'x');
      for (char16_t& unit : cell) {
        // About one unit in four is replaced and the rest stay x, which leaves plain runs between
        // the special characters. The two surrogate halves are drawn separately, so they turn up
        // both alone and as pairs.
        if (plain(random) == 0) unit = alphabet[pick(random)];
      }
      row.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
  }
  expectLineByLineBytes(table);
}

// Keeps no bytes, just the number of calls and their total size. It can fail one chosen call;
// calls count from 1, and failAt 0 means that none fails. The failing call is counted as well.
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
  // Three blocks of 262 rows cover 786 rows, and the last write brings the other 214. The 6 bytes
  // in the total are the header "Text" with its line end.
  EXPECT_EQ(sink.writes, 4);

  CountingExportSink failing;
  failing.failAt = 2;
  const Status written =
      writeRowTable(wideRowTable(1'000), RowTableFormat::Tsv, ExportEncoding::Utf8, failing, nullptr);
  ASSERT_FALSE(written);
  // The sink's own error comes back unchanged, and a count of 2 shows that nothing was sent after
  // the failure, not even the rest of the buffer.
  EXPECT_EQ(written.error().code, 28u);
  EXPECT_EQ(failing.writes, 2);
}

TEST(RowTableWriterTest, ASetCancelFlagEndsTheWriteWithinTheNextRowsAndWritesNothingMore) {
  // The flag is set before the start, so the first check already sees it. The 255 rows before that
  // check are about 255,500 bytes, less than the 262 rows that fill a block, so the sink has not
  // been called yet. Wider rows could have filled a block earlier.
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
