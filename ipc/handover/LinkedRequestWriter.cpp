/*
 * Builds the JSON of a request or a window list by appending to one string. Each object has its
 * own `first` flag, through which key places the commas. Optional members are left out when they
 * hold what the reader assumes for a missing one. Names of members, kinds and time kinds must
 * agree with those in the reader.
 */
#include <string>

#include "core/json/JsonEscape.h"
#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedRequestText.h"
#include "ipc/message/IpcLimits.h"

namespace qv {
namespace {

// Writes `"name":` behind a comma unless it is the first member.
void key(std::string& out, bool& first, std::string_view name) {
  if (!first) out += ',';
  first = false;
  out += '"';
  // The name goes out unescaped, so it must be a plain literal; text values go through
  // appendJsonString.
  out += name;
  out += "\":";
}

void text(std::string& out, bool& first, std::string_view name, std::u16string_view value) {
  key(out, first, name);
  appendJsonString(out, value);
}

template <typename Number>
void number(std::string& out, bool& first, std::string_view name, Number value) {
  key(out, first, name);
  out += std::to_string(value);
}

void boolean(std::string& out, bool& first, std::string_view name, bool value) {
  key(out, first, name);
  out += value ? "true" : "false";
}

void writeSource(std::string& out, const LinkedSource& source) {
  // The empty name at 0 lets the kind serve as the index: 2 gives "local".
  static constexpr std::u16string_view kTimeKinds[] = {u"", u"instant", u"local", u"timeOfDay"};
  bool first = true;
  out += '{';
  text(out, first, "kind", source.kind == 1 ? u"eventlog" : u"file");
  text(out, first, "path", source.path);
  if (!source.format.empty()) text(out, first, "format", source.format);
  if (source.caret) number(out, first, "caret", *source.caret);
  // Written as a pair, because the reader makes no identity from a volume alone.
  if (source.identity) {
    number(out, first, "volume", source.identity->volume);
    text(out, first, "fileId", formatFileIdBytes(source.identity->fileId));
  }
  if (source.size != 0) number(out, first, "size", source.size);
  // Guards the table index; a time of another kind is left out altogether.
  if (source.time && source.time->kind >= 1 && source.time->kind <= 3) {
    text(out, first, "timeKind", kTimeKinds[source.time->kind]);
    number(out, first, "time", source.time->ticks);
  }
  if (source.paused) boolean(out, first, "paused", true);
  if (source.wrap) boolean(out, first, "wrap", true);
  out += '}';
}

}  // namespace

std::string writeLinkedGroupRequest(const LinkedGroupRequest& request) {
  std::string out = "{";
  bool first = true;
  // A fixed 1, whatever request.version holds; the reader accepts no other number, so both have to
  // change together.
  number(out, first, "version", 1);
  text(out, first, "group", request.group);
  text(out, first, "instance", request.instance);
  text(out, first, "parent", request.parent);
  number(out, first, "parentPid", request.parentPid);
  number(out, first, "active", request.active);
  boolean(out, first, "copyViewState", request.copyViewState);
  // Both coordinates or neither, since the reader refuses half a pair.
  if (request.placement) {
    number(out, first, "placeX", request.placement->first);
    number(out, first, "placeY", request.placement->second);
  }
  key(out, first, "sources");
  out += '[';
  for (std::size_t i = 0; i < request.sources.size(); ++i) {
    if (i > 0) out += ',';
    writeSource(out, request.sources[i]);
  }
  out += "]}";
  return out;
}

std::string writeLinkedWindowList(const std::vector<LinkedWindowInfo>& windows) {
  std::string out = "{\"windows\":[";
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (i > 0) out += ',';
    // Starts afresh for each window; a flag kept from the one before would put a comma right after
    // the brace.
    bool first = true;
    out += '{';
    text(out, first, "instance", windows[i].instance);
    number(out, first, "window", windows[i].window);
    boolean(out, first, "primary", windows[i].primary);
    // Cut to the length that the reader accepts, as one longer title would make it refuse the
    // whole list.
    text(out, first, "title", std::u16string_view(windows[i].title).substr(0, kIpcMaxTitleUnits));
    out += '}';
  }
  out += "]}";
  return out;
}

}  // namespace qv
