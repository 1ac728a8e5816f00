/*
 * Turns the "sources" array of a definition into one readable line and collects disk paths for the
 * trace event on the way. Each source gives one part, chosen by its "kind"; folders, histories and
 * archives share one form that also lists their options. The definition is only read, while the
 * event's path list grows.
 */
#include "mcp/tools/search/DefinitionSourcesText.h"

#include <algorithm>

#include "ai/trace/TraceRecords.h"
#include "core/json/JsonNode.h"
#include "core/text/utf/Utf.h"

namespace qv::mcp {

namespace {

// Bounds the event's path list only: a later folder is still named in the line of text.
constexpr std::size_t kTracePaths = 20;

std::u16string memberText(const JsonNode& object, std::u16string_view name) {
  return JsonNode::textOf(JsonNode::find(&object, name));
}

// "folder /logs (*.log; recursive; archives)": the kind, its path and the options that apply.
std::u16string diskSourceText(const JsonNode& source, const std::u16string& kind, TraceEvent& event) {
  const std::u16string path = memberText(source, u"path");
  addTracePath(event, path);
  std::u16string options;
  // Puts the separator before every option but the first, so the list never starts or ends with
  // one.
  const auto add = [&options](std::u16string_view text) {
    if (!options.empty()) options += u"; ";
    options += text;
  };
  if (const std::u16string include = memberText(source, u"include"); !include.empty()) add(include);
  if (const std::u16string exclude = memberText(source, u"exclude"); !exclude.empty())
    add(u"exclude " + exclude);
  if (memberText(source, u"recursive") == u"true") add(u"recursive");
  // Options are told where they are set against the usual: compressed files when turned off,
  // archives when turned on.
  if (memberText(source, u"compressed") == u"false") add(u"no compressed files");
  if (memberText(source, u"archives") == u"true") add(u"archives");
  if (const std::u16string entries = memberText(source, u"entryInclude"); !entries.empty())
    add(u"entries " + entries);
  if (const std::u16string series = memberText(source, u"series"); !series.empty()) add(u"series " + series);
  std::u16string text = kind + u" " + path;
  if (!options.empty()) text += u" (" + options + u")";
  return text;
}

}  // namespace

void addTracePath(TraceEvent& event, std::u16string_view path) {
  // Once the list is full, further paths are dropped silently.
  if (path.empty() || event.paths.size() >= kTracePaths) return;
  if (std::find(event.paths.begin(), event.paths.end(), path) != event.paths.end()) return;
  event.paths.emplace_back(path);
}

// The parts keep the order of the array: an open source and session 7 read "open sources; Search
// #7".
std::u16string describeDefinitionSources(const JsonNode& definition, TraceEvent& event) {
  const JsonNode* sources = JsonNode::find(&definition, u"sources");
  if (sources == nullptr || sources->kind != JsonKind::Array) return {};
  std::u16string text;
  for (const JsonNode& source : sources->children) {
    const std::u16string kind = memberText(source, u"kind");
    std::u16string part;
    if (kind == u"open") {
      part = u"open sources";
    } else if (kind == u"source") {
      part = u"source " + memberText(source, u"path");
    } else if (kind == u"session") {
      part = u"Search #" + memberText(source, u"session");
    } else if (kind == u"folder" || kind == u"history" || kind == u"archive") {
      part = diskSourceText(source, kind, event);
    } else if (kind == u"metric") {
      part = u"metric";
    } else {
      // A kind not known here is shown by its own name.
      part = kind;
    }
    if (!text.empty()) text += u"; ";
    text += part;
  }
  return text;
}

}  // namespace qv::mcp
