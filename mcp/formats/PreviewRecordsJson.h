#pragma once
// The per-record report of a format tried on a sample for a tool answer: how the sample frames into
// records and what each of the first records parses into.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"
#include "mcp/json/JsonOut.h"
#include "mcp/records/RecordJson.h"
#include "mcp/tools/blocks/RecordWriters.h"

namespace qv {

inline constexpr std::size_t kLearningSampleLines = 64;
inline constexpr std::size_t kLearningSampleUnits = 16'384;
// Records stop being added once the answer passes this many bytes.
inline constexpr std::size_t kPreviewAnswerBytes = 237'568;

// The format to try: a built-in kind with the user's settings for it, or the custom kind with its profile.
struct PreviewFormat {
  FormatKind kind = kFormatText;
  FormatContextOptions options;
  std::shared_ptr<const CompiledFormat> custom;
};

struct PreviewSample {
  std::u16string_view text;
  // The source's line number of each sample line where known; shorter than the lines when not all are.
  std::span<const std::optional<std::uint64_t>> sourceLines;
};

struct PreviewRecordLimits {
  std::uint64_t maxRecords = 0;
  mcp::detail::ContextLimits fields;  // its maxTextBytes plays no part: a record's text is not written
};

// The first 64 lines, each with its line feed, and at most 16,384 units (cut there, even inside a line).
std::u16string_view samplePrefix(std::u16string_view text);
// At each line feed; a carriage return ending a line is dropped, and so is an empty last line after a
// final line feed.
std::vector<std::u16string_view> splitLines(std::u16string_view text);
// Lines first to last (0-based, inclusive) joined by line feeds.
std::u16string joinLineRange(const std::vector<std::u16string_view>& lines, std::size_t first,
                             std::size_t last);

// The members "framing", "records" and "totals"; each record's fields and Summary as the record tools
// write them.
void writePreviewRecords(mcp::JsonOut& out, const PreviewFormat& format, const PreviewSample& sample,
                         const PreviewRecordLimits& limits);

}  // namespace qv
