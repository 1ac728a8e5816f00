#pragma once
// What the format testing tools read and how they try a format on it: the start position, a pasted
// sample, the records of an open log, and the record-by-record test of a definition or a built-in format.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/records/RecordRuns.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatDefinition.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/json/JsonOut.h"

namespace qv {
class DocumentSession;
class Workspace;
}  // namespace qv

namespace qv::mcp::detail {

inline constexpr std::size_t kPastedSampleMaxUnits = 32'768;
inline constexpr std::size_t kSampleFileNameMax = 260;
inline constexpr std::size_t kTextTailUnits = 16'384;

// Where a format tool starts reading: the start, the end, or a 1-based line.
struct SamplePosition {
  RecordRunMode mode = RecordRunMode::fromStart;
  std::uint64_t line = 0;
};

struct PastedSample {
  std::u16string text;
  std::u16string fileName;
};

// The text tried, with the source line of each of its lines where known.
struct TestSample {
  std::u16string text;
  std::u16string fileName;
  std::vector<std::optional<std::uint64_t>> sourceLines;
};

struct FormatTestOptions {
  std::uint64_t maxRecords = 10;
  std::uint64_t maxFields = 24;
  std::uint64_t maxFieldBytes = 256;
  bool explain = false;
};

// "from" ("start" or "end") or "line" (1-based), not both; the start when neither.
Checked<SamplePosition> readSamplePosition(const Arguments& arguments);
// {"text", "fileName"}: a text of 1 to 32,768 units and a file name without a folder.
Checked<PastedSample> sampleArgument(const JsonNode& value);
// Absent: empty; else an array of at most `largest` strings of 1 to 256 characters.
Checked<std::vector<std::u16string>> textListArgument(const Arguments& arguments, std::string_view name,
                                                      std::size_t largest);
// The text when short; else its last 16,384 units from after the first line break among them.
std::u16string textTail(std::u16string_view text);

// At most `count` records from the position, each cut to `recordBytes`, `totalBytes` in all.
ToolRecordRun readSourceRecords(DocumentSession& session, const SamplePosition& position, std::uint64_t count,
                                std::uint64_t recordBytes, std::uint64_t totalBytes);
// The records' texts joined by line feeds, each line numbered from its record's first line.
TestSample sampleOfRecords(const ToolRecordRun& run, std::u16string fileName);

// "regexDialect", "definition" {usable, diagnostics}, "detection", "headerLine", "records" and "totals".
void writeFormatTest(JsonOut& out, const FormatDefinition& definition, const TestSample& sample,
                     const FormatTestOptions& options);
// A built-in format with the window's delimiter and pattern settings: "framing", "records", "totals".
void writeBuiltinFormatTest(JsonOut& out, FormatKind kind, Workspace* workspace, const TestSample& sample,
                            const FormatTestOptions& options);
// "sampleLine", "lineCount" and "sourceLine" where the sample knows it.
void writeSampleSpan(JsonOut& out, const TestSample& sample, std::uint64_t first, std::uint64_t last);

}  // namespace qv::mcp::detail
