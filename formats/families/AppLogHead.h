#pragma once
// The head of an application-log line (time, level, logger, thread, context), read either in the order
// learnt from the file's sample or by the general line-header analysis. Bounded and allocation-free.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/families/LayoutLearning.h"
#include "formats/families/LineRecognisers.h"

namespace qv {

struct FormatContext;
struct ParsedRecord;

struct HeadToken {
  AppLogTokenKind kind = AppLogTokenKind::Timestamp;
  std::uint32_t begin = 0;  // at the bracket of a bracketed token
  std::uint32_t innerBegin = 0;
  std::uint32_t innerEnd = 0;
};

struct HeadTokens {
  HeadToken tokens[kAppLogLayoutTokens];
  std::uint32_t count = 0;
  std::uint32_t end = 0;  // after the last token and the separators that follow it
};

inline constexpr std::size_t kMaxHeadContexts = 3;

struct LineHead {
  bool hasTimestamp = false;
  bool complete = false;  // a timestamp and a level were found
  TextSpan timestamp;
  bool hasLevel = false;
  TextSpan level;
  bool hasLogger = false;
  TextSpan logger;
  TextSpan contexts[kMaxHeadContexts];
  std::uint32_t contextCount = 0;
  std::uint32_t messageStart = 0;
  bool hasThread = false;
  TextSpan thread;
  bool matchedLayout = false;
  // Only the time and the level were read (appLogLineContinuesTimeAndLevel): the logger, the thread, the
  // contexts and the message start are unknown, not absent.
  bool timeAndLevelOnly = false;
};

HeadTokens tokenizeHead(std::u16string_view line);

// The head in `layout`'s order; `matchedLayout` false when the line does not fit.
LineHead matchHeadLayout(std::u16string_view line, const AppLogLayout& layout);

// Whether matchHeadLayout reads the line's head complete, reading no more tokens than the layout has and
// none after the first that does not fit.
bool headFitsLayout(std::u16string_view line, const AppLogLayout& layout);

// The application log's continuation test (FormatContext::continuesRecord). When it read the line's head
// complete, that head, as FormatContext::lineHead gives it, goes to `head`; without `head` it reads no
// more of the line than the decision needs.
bool appLogLineContinues(const FormatContext& context, std::u16string_view line, LineHead* head);
// The same, where the head is wanted for its time and its level alone: without a learnt layout only
// those are read, and the head is marked `timeAndLevelOnly`.
bool appLogLineContinuesTimeAndLevel(const FormatContext& context, std::u16string_view line, LineHead& head);

// What a reader of record times needs of a line that follows another: appLogLineContinues, and for a
// line that starts a record the timestamp of its head as FormatContext::lineHead reads it. Reads no
// thread, logger or context.
struct AppLogLineTime {
  bool continues = false;
  bool hasTimestamp = false;
  TextSpan timestamp;
};
AppLogLineTime appLogLineTime(const FormatContext& context, std::u16string_view line);
// The same of a line that is ASCII alone, read as its bytes: a reader of record times need not decode it.
AppLogLineTime appLogLineTime(const FormatContext& context, std::string_view asciiLine);

// appLogLineContinues without a head, for a line that is ASCII alone, read as its bytes.
bool appLogAsciiLineContinues(const FormatContext& context, std::string_view line);

// The head fields by bit, in the order addHeadFields adds them: timestamp, level, component, thread,
// then the contexts.
inline constexpr std::uint32_t kEveryHeadField = (1u << (4 + kMaxHeadContexts)) - 1;
// The timestamp's and the level's bits.
inline constexpr std::uint32_t kTimeAndLevelHeadFields = 3;
// The bit of the head field a record's field lookup by `name` finds first; 0 when it is no head field's.
std::uint32_t headFieldBit(std::u16string_view name);
// Of a head read complete from `line`, the fields in `wanted` it has, as addHeadFields adds them; false,
// with `record` left as it was, when the head lacks one of them.
bool addWantedHeadFields(std::u16string_view line, const LineHead& head, std::uint32_t wanted,
                         ParsedRecord& record);

// Adds the head fields of the line at [lineBegin, lineEnd) of `text` and gives where its message starts.
// `head`, when given, is that line's head as FormatContext::lineHead reads it, read once already.
std::size_t addHeadFields(std::u16string_view text, std::size_t lineBegin, std::size_t lineEnd,
                          ParsedRecord& record, const FormatContext& context, const LineHead* head = nullptr);

}  // namespace qv
