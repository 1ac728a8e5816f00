#include "mcp/tools/search/SearchArguments.h"

#include <fmt/format.h>

#include "core/text/Utf.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp::detail {

namespace {

constexpr std::size_t kMaxDescription = 200;
constexpr std::size_t kMaxFieldName = 256;

bool readFieldNames(const JsonNode* node, std::vector<std::u16string>& names) {
  if (node->kind != JsonKind::Array || node->children.size() > kMaxFieldNames) return false;
  for (const JsonNode& item : node->children) {
    if (item.kind != JsonKind::String || item.text.empty() || item.text.size() > kMaxFieldName) return false;
    names.push_back(item.text);
  }
  return true;
}

}  // namespace

PagingOptions readArgumentsFields(const Arguments& arguments, std::uint64_t defaultMaxResults,
                                  std::u16string& errorText) {
  PagingOptions paging;
  const auto offset = arguments.integer("offset", 0, 0, 1'000'000, errorText);
  if (!offset) return paging;
  const auto maxResults =
      arguments.integer("maxResults", static_cast<std::int64_t>(defaultMaxResults), 0, 100, errorText);
  if (!maxResults) return paging;
  const auto withFields = arguments.boolean("withFields", false, errorText);
  if (!withFields) return paging;
  const auto preview = arguments.boolean("preview", true, errorText);
  if (!preview) return paging;
  if (const JsonNode* fields = arguments.find("fields"); fields && !readFieldNames(fields, paging.fields)) {
    errorText = utf8ToUtf16(fmt::format(
        "\"fields\": an array of at most {} field names (1 to 256 characters each)", kMaxFieldNames));
    return paging;
  }
  paging.offset = static_cast<std::uint64_t>(*offset);
  paging.maxResults = static_cast<std::uint64_t>(*maxResults);
  paging.withFields = *withFields;
  paging.preview = *preview;
  paging.ok = true;
  return paging;
}

std::optional<std::uint64_t> searchIdArgument(const Arguments& arguments, std::u16string& errorText) {
  const std::optional<std::int64_t> number = parseDigits(arguments.find("searchId"));
  if (number && *number > 0) return static_cast<std::uint64_t>(*number);
  errorText = u"\"searchId\" is a search's number (from varnek_search or varnek_get_search).";
  return std::nullopt;
}

bool aggregateArgument(const Arguments& arguments, std::optional<AnalysisRequest>& request,
                       std::u16string& errorText) {
  const JsonNode* node = arguments.find("aggregate");
  if (!node) return true;
  if (node->kind != JsonKind::Object) {
    errorText =
        u"\"aggregate\": an object - groupBy, top, order, bucket, number (as varnek_aggregate takes them)";
    return false;
  }
  for (const JsonNode& member : node->children) {
    const std::u16string& name = member.key;
    if (name == u"groupBy" || name == u"top" || name == u"order" || name == u"bucket" || name == u"number")
      continue;
    errorText = u"\"aggregate\": unknown member \"" + name.substr(0, 64) +
                u"\" (groupBy, top, order, bucket, number)";
    return false;
  }
  std::u16string problem;
  Result<AnalysisRequest> parsed = parseAnalysisRequest(*node, problem);
  if (!parsed) {
    errorText = u"\"aggregate\": " + problem;
    return false;
  }
  request = std::move(*parsed);
  return true;
}

bool descriptionArgument(const Arguments& arguments, std::u16string& text, std::u16string& errorText) {
  const JsonNode* node = arguments.find("description");
  if (!node) return true;
  if (node->kind == JsonKind::String && node->text.size() <= kMaxDescription) {
    text = node->text;
    return true;
  }
  errorText = utf8ToUtf16(fmt::format(
      "\"description\": text of at most {} characters - what the search is for (\"HTTP 500 investigation\").",
      kMaxDescription));
  return false;
}

bool checkFileMask(std::u16string_view mask, ToolOutcome& outcome, std::u16string_view prefix) {
  if (mask.find_first_of(u"[]{}") == std::u16string_view::npos) return false;
  std::u16string sentence =
      u"the file mask \"" + std::u16string(mask) +
      u"\" uses [ ] or { } - masks know only * (any characters) and ? (one character); character ranges "
      u"such as [5-8] and {a,b} lists are not supported and would match no file. Use ? for one character "
      u"(u_ex2611??.log) or several masks separated by ; (u_ex26115*.log;u_ex26116*.log).";
  if (prefix.empty()) sentence[0] = u'T';
  outcome = makeToolError("invalid_arguments", std::u16string(prefix) + sentence);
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
