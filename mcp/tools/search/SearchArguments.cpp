/*
 * Turns the JSON arguments of the search tools into typed values or refusals. The readers that
 * return Checked carry either the value or the refusal, so a caller tests the result before
 * dereferencing it. The two mask checks work the other way round: true means a mask was refused
 * and the outcome is already filled, while false leaves the outcome untouched. Nothing is kept
 * between calls.
 */
#include "mcp/tools/search/SearchArguments.h"

#include <fmt/format.h>

#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp::detail {

namespace {

constexpr std::size_t kMaxDescription = 200;
constexpr std::size_t kMaxFieldName = 256;

// Appends names while checking them, so on false the vector may already hold the names before the
// bad item; the caller drops its whole paging value then. An empty array passes and adds nothing,
// and duplicates are kept. Lengths count UTF-16 units.
bool readFieldNames(const JsonNode* node, std::vector<std::u16string>& names) {
  if (node->kind != JsonKind::Array || node->children.size() > kMaxFieldNames) return false;
  for (const JsonNode& item : node->children) {
    if (item.kind != JsonKind::String || item.text.empty() || item.text.size() > kMaxFieldName) return false;
    names.push_back(item.text);
  }
  return true;
}

}  // namespace

Checked<PagingOptions> readArgumentsFields(const Arguments& arguments, std::uint64_t defaultMaxResults) {
  PagingOptions paging;
  const auto offset = arguments.integer("offset", 0, 0, 1'000'000);
  if (!offset) return offset.refusal();
  const auto maxResults =
      arguments.integer("maxResults", static_cast<std::int64_t>(defaultMaxResults), 0, 100);
  if (!maxResults) return maxResults.refusal();
  const auto withFields = arguments.boolean("withFields", false);
  if (!withFields) return withFields.refusal();
  const auto preview = arguments.boolean("preview", true);
  if (!preview) return preview.refusal();
  // An absent member leaves the list empty. The pointer is tested first because readFieldNames
  // dereferences it at once.
  if (const JsonNode* fields = arguments.find("fields"); fields && !readFieldNames(fields, paging.fields)) {
    return Refusal{utf8ToUtf16(fmt::format(
        "\"fields\": an array of at most {} field names (1 to 256 characters each)", kMaxFieldNames))};
  }
  // Both ranges start at 0, so the casts to unsigned cannot wrap.
  paging.offset = static_cast<std::uint64_t>(*offset);
  paging.maxResults = static_cast<std::uint64_t>(*maxResults);
  paging.withFields = *withFields;
  paging.preview = *preview;
  return paging;
}

Checked<std::uint64_t> searchIdArgument(const Arguments& arguments) {
  const std::optional<std::int64_t> number = parseDigits(arguments.find("searchId"));
  // Zero and negative numbers get the same refusal as a value that does not parse.
  if (number && *number > 0) return static_cast<std::uint64_t>(*number);
  return Refusal{u"\"searchId\" is a search's number (from varnek_search or varnek_get_search)."};
}

Checked<std::optional<AnalysisRequest>> aggregateArgument(const Arguments& arguments) {
  const JsonNode* node = arguments.find("aggregate");
  // A successful result holding an empty optional: the caller can tell "no analysis asked" from a
  // refusal.
  if (!node) return std::optional<AnalysisRequest>();
  if (node->kind != JsonKind::Object) {
    return Refusal{
        u"\"aggregate\": an object - groupBy, top, order, bucket, number (as varnek_aggregate takes them)"};
  }
  // Member names are checked before the parse, so a misspelt one such as "groupby" is refused by
  // name; the comparison is case-sensitive.
  for (const JsonNode& member : node->children) {
    const std::u16string& name = member.key;
    if (name == u"groupBy" || name == u"top" || name == u"order" || name == u"bucket" || name == u"number")
      continue;
    // The echoed name is cut to 64 units, because the client chooses its length.
    return Refusal{u"\"aggregate\": unknown member \"" + name.substr(0, 64) +
                   u"\" (groupBy, top, order, bucket, number)"};
  }
  Checked<AnalysisRequest> parsed = parseAnalysisRequest(*node);
  if (!parsed) return Refusal{u"\"aggregate\": " + parsed.problem()};
  return std::optional<AnalysisRequest>(std::move(*parsed));
}

Checked<std::u16string> descriptionArgument(const Arguments& arguments) {
  const JsonNode* node = arguments.find("description");
  if (!node) return std::u16string();
  // 200 units pass and 201 are refused; a value that is not a string falls through to the same
  // refusal.
  if (node->kind == JsonKind::String && node->text.size() <= kMaxDescription) return node->text;
  return Refusal{utf8ToUtf16(fmt::format(
      "\"description\": text of at most {} characters - what the search is for (\"HTTP 500 investigation\").",
      kMaxDescription))};
}

bool checkFileMask(std::u16string_view mask, ToolOutcome& outcome, std::u16string_view prefix) {
  // One such character anywhere is enough: "app[1.log" is refused although its bracket never
  // closes.
  if (mask.find_first_of(u"[]{}") == std::u16string_view::npos) return false;
  std::u16string sentence =
      u"the file mask \"" + std::u16string(mask) +
      u"\" uses [ ] or { } - masks know only * (any characters) and ? (one character); character ranges "
      u"such as [5-8] and {a,b} lists are not supported and would match no file. Use ? for one character "
      u"(u_ex2611??.log) or several masks separated by ; (u_ex26115*.log;u_ex26116*.log).";
  // Without a prefix the text opens the message, so "the file mask" becomes "The file mask".
  if (prefix.empty()) sentence[0] = u'T';
  outcome = makeToolError(ToolErrorCategory::InvalidArguments, std::u16string(prefix) + sentence);
  JsonOut details;
  details.beginObject().textMember("code", "unsupported_mask_syntax").member("mask", mask);
  details.key("supported").beginArray().textValue("*").textValue("?").endArray().endObject();
  outcome.details = std::move(details.text);
  return true;
}

bool argumentsHaveSourceMasks(const JsonNode& definition, ToolOutcome& outcome) {
  const JsonNode* sources = JsonNode::find(&definition, u"sources");
  if (!sources || sources->kind != JsonKind::Array) return false;
  for (const JsonNode& source : sources->children) {
    // Entries of the wrong shape are passed over without a refusal, since this check answers for
    // masks alone. The first bad mask ends it.
    if (source.kind != JsonKind::Object) continue;
    for (const JsonNode& member : source.children) {
      if (member.kind != JsonKind::String) continue;
      if (member.key != u"include" && member.key != u"exclude" && member.key != u"entryInclude") continue;
      if (checkFileMask(member.text, outcome, u"The search definition is not valid: ")) return true;
    }
  }
  return false;
}

}  // namespace qv::mcp::detail
