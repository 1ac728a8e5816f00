/*
 * Turns a line that holds JSON into a flat list of fields, parents before their children. A line
 * that opens with a brace or bracket is parsed whole; in others an embedded value is looked for,
 * and its offset is added to all positions. A pass over the JSON text then counts what is not
 * compact, and the flattener walks the tree, slicing the line where it can and copying into the
 * record where it cannot. Tree, path and buffers are reused by the thread, so the counts must be
 * made for the current text before the walk.
 */
#include "formats/families/JsonFamily.h"

#include <string>
#include <vector>

#include "core/base/Narrow.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonParser.h"
#include "core/text/find/CharClass.h"
#include "core/text/numbers/NumberText.h"
#include "formats/extraction/FieldBuilding.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {

namespace {

// Past this the per-thread tree and buffers are released, so that one large line does not pin them.
constexpr std::size_t kKeptJsonUnits = 8'192;
constexpr std::size_t kKeptPathUnits = 4'096;

constexpr std::u16string_view kInvalidJson = u"Invalid JSON: ";
constexpr std::u16string_view kTooLarge = u"Record too large to inspect";

bool jsonIsOpener(char16_t c) {
  return c == u'{' || c == u'[';
}
// What one thread keeps between lines.
struct JsonScratch {
  JsonNode tree;
  std::u16string path;
  std::u16string compact;
  std::vector<std::uint32_t> untidy;  // per unit of the JSON text: how many units before it break compactness

  // Assigning new objects gives the memory back, which clear() would not. The path is judged by
  // its own capacity because it can outgrow the text: one "[" of nesting adds at least three
  // units, as in "[0]".
  void releaseJsonScratch(std::size_t jsonUnits) {
    if (jsonUnits > kKeptJsonUnits) {
      tree = JsonNode();
      compact = std::u16string();
      untidy = std::vector<std::uint32_t>();
    }
    if (path.capacity() > kKeptPathUnits) path = std::u16string();
  }
};

JsonScratch& threadScratch() {
  thread_local JsonScratch scratch;
  return scratch;
}

// Counts, for every prefix of a well-formed JSON text, the units that the compact writer would not
// copy as they are (blanks between tokens, backslashes of escapes). A container whose span counts none
// is its own compact text and needs no copy.
void countUntidyUnits(std::u16string_view json, std::vector<std::uint32_t>& untidy) {
  // Entry i covers the first i units, hence one entry more than there are units. Old contents need
  // no clearing, as the loop overwrites each entry.
  untidy.resize(json.size() + 1);
  untidy[0] = 0;
  bool inString = false;
  bool escaped = false;
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    char16_t c = json[i];
    // The unit after a backslash is passed over, so that an escaped quote does not end the string
    // and the second of two backslashes does not start a new escape.
    if (escaped) {
      escaped = false;
    } else if (inString) {
      if (c == u'\\') {
        escaped = true;
        ++count;
      } else if (c == u'"') {
        inString = false;
      }
    } else if (c == u'"') {
      inString = true;
    } else if (isJsonSpace(c)) {
      ++count;
    }
    untidy[i + 1] = count;
  }
}

class Flattener {
 public:
  Flattener(FormatKind kind, std::u16string_view line, std::uint32_t offset, ParsedRecord& record,
            JsonScratch& scratch)
      : kind_(kind),
        line_(line),
        json_(line.substr(offset)),
        offset_(offset),
        record_(record),
        scratch_(scratch) {}

  // Adds each child's step to the shared path, records the child, descends, then cuts the path
  // back to its length on entry so that siblings start from the same prefix. {"a":{"b":[5]}} gives
  // "a", "a.b" and "a.b[0]" at depths 0, 1 and 2. The root itself gives no field, so an empty
  // object parses with none.
  void flattenJson(const JsonNode& node, std::uint16_t depth) {
    bool isArray = node.kind == JsonKind::Array;
    std::size_t pathSize = scratch_.path.size();
    for (std::size_t index = 0; index < node.children.size(); ++index) {
      const JsonNode& child = node.children[index];
      appendName(child, isArray, index, pathSize);
      addField(child, depth);
      if (child.kind == JsonKind::Object || child.kind == JsonKind::Array) {
        flattenJson(child, static_cast<std::uint16_t>(depth + 1));
      }
      scratch_.path.resize(pathSize);
    }
  }

 private:
  void appendName(const JsonNode& child, bool isArray, std::size_t index, std::size_t pathSize) {
    std::u16string& path = scratch_.path;
    if (isArray) {
      path += u'[';
      appendDecimal(path, index);
      path += u']';
    } else {
      if (pathSize > 0) path += u'.';
      path += child.key;
    }
  }

  // A slice of the line when the key has no escapes, else a copy.
  std::u16string_view nameOf(const JsonNode& child) {
    const std::u16string& path = scratch_.path;
    // A path as long as the key has no parent prefix, and a key span just two units longer holds
    // the quotes and no escape, since an escape takes more units than it stands for. Failing
    // either, the name is copied, because the path buffer changes with the next child.
    if (child.hasKey && path.size() == child.key.size() && child.keyEnd - child.keyStart == path.size() + 2) {
      return line_.substr(offset_ + child.keyStart + 1, path.size());
    }
    return record_.keep(path);
  }

  std::u16string_view valueOf(const JsonNode& child, RecordField& field) {
    std::u16string_view raw = json_.substr(child.valueStart, child.valueEnd - child.valueStart);
    switch (child.kind) {
      case JsonKind::Object:
      case JsonKind::Array: {
        field.type = child.kind == JsonKind::Object ? ValueType::Object : ValueType::Array;
        const auto& untidy = scratch_.untidy;
        // Equal counts at both ends mean that nothing untidy lies between. In {"a": 1} the blank
        // at 5 takes the count from 0 to 1, so the compact text is written out and kept.
        if (untidy[child.valueEnd] == untidy[child.valueStart]) return raw;
        scratch_.compact.clear();
        JsonNode::write(scratch_.compact, child, 0, 0, false);
        return record_.keep(scratch_.compact);
      }
      case JsonKind::String:
        field.type = ValueType::String;
        // If the raw text is longer by just the two quotes, nothing in it was escaped and the
        // slice between them is the value.
        if (raw.size() == child.text.size() + 2) return raw.substr(1, child.text.size());
        return record_.keep(child.text);
      case JsonKind::Number:
        field.type = classifyValue(raw);
        if (field.type == ValueType::Integer || field.type == ValueType::Number) {
          field.number = numberFromText(raw);
          field.hasNumber = true;
        }
        return raw;
      case JsonKind::Boolean:
        field.type = ValueType::Boolean;
        return raw;
      case JsonKind::Null:
        field.type = ValueType::Null;
        return raw;
    }
    return raw;
  }

  void addField(const JsonNode& child, std::uint16_t depth) {
    RecordField field;
    field.name = nameOf(child);
    field.value = valueOf(child, field);
    // The span covers the value as it stands in the line, so a string's quotes are inside it
    // although field.value leaves them out. Tree positions count from the start of the JSON text,
    // hence the offset.
    field.valueBegin = offset_ + child.valueStart;
    field.valueEnd = offset_ + child.valueEnd;
    if (child.hasKey && child.keyEnd > child.keyStart) {
      field.keyBegin = offset_ + child.keyStart;
      field.keyEnd = offset_ + child.keyEnd;
    }
    field.depth = depth;
    // Only top-level members get a role: a "log" nested deeper in a Docker line is not its
    // message.
    if (depth == 0 && child.hasKey) field.role = jsonKeyRole(kind_, child.key);
    record_.fields.push_back(field);
  }

  FormatKind kind_;
  std::u16string_view line_;
  std::u16string_view json_;
  std::uint32_t offset_;
  ParsedRecord& record_;
  JsonScratch& scratch_;
};

// For text that was taken as JSON but could not be read; the position is where the parser stopped,
// or 0 if it never ran.
bool fail(ParsedRecord& record, std::u16string_view message, std::uint32_t position = 0) {
  record.message.assign(kInvalidJson);
  record.message += message;
  record.problemPosition = position;
  record.parsed = false;
  return false;
}

// For lines in which no JSON was found: the message stands without the prefix, and problemPosition
// is left as it was.
bool refuse(ParsedRecord& record, std::u16string_view message) {
  record.message.assign(message);
  record.parsed = false;
  return false;
}

}  // namespace

// Keys match exactly, case included. Docker's table is final, so its other keys have no role; CLEF
// and pgjson fall back on the name test that the remaining kinds use directly.
SemanticRole jsonKeyRole(FormatKind kind, std::u16string_view key) {
  struct KeyRole {
    std::u16string_view key;
    SemanticRole role;
  };
  static constexpr KeyRole kDocker[] = {
      {u"log", SemanticRole::Message}, {u"stream", SemanticRole::Stream}, {u"time", SemanticRole::Timestamp}};
  static constexpr KeyRole kClef[] = {
      {u"@t", SemanticRole::Timestamp}, {u"@l", SemanticRole::Severity},
      {u"@m", SemanticRole::Message},   {u"@mt", SemanticRole::Message},
      {u"@x", SemanticRole::Exception}, {u"SourceContext", SemanticRole::Logger}};
  static constexpr KeyRole kPgJson[] = {
      {u"state_code", SemanticRole::None}, {u"pid", SemanticRole::Process}, {u"dbname", SemanticRole::None}};
  auto lookup = [&](const auto& table) -> std::optional<SemanticRole> {
    for (const auto& entry : table) {
      if (entry.key == key) return entry.role;
    }
    return std::nullopt;
  };
  // Keeps a key listed with role None apart from an unlisted one: "dbname" is listed, so it stays
  // None and never reaches roleFromFieldName.
  std::optional<SemanticRole> listed;
  switch (kind) {
    case kFormatDocker:
      return lookup(kDocker).value_or(SemanticRole::None);
    case kFormatClef:
      listed = lookup(kClef);
      break;
    case kFormatPgJson:
      listed = lookup(kPgJson);
      break;
    default:
      break;
  }
  return listed ? *listed : roleFromFieldName(key);
}

namespace formats {

bool parseJsonFamily(const FormatContext& context, std::u16string_view line, ParsedRecord& record) {
  std::size_t first = 0;
  while (first < line.size() && (line[first] == u' ' || line[first] == u'\t')) ++first;
  if (first == line.size()) return refuse(record, u"Empty record");

  JsonScratch& scratch = threadScratch();
  std::uint32_t offset = 0;
  std::u16string_view json = line;
  if (!jsonIsOpener(line[first])) {
    // The finder leaves the value it accepted in the tree.
    auto range = findEmbeddedJson(line, scratch.tree);
    if (!range) {
      scratch.releaseJsonScratch(line.size());
      return refuse(record, u"Not a JSON record");
    }
    offset = u32(range->first);
    json = line.substr(range->first, range->second - range->first);
  } else {
    // Comes before parsing, while this call has put nothing in the scratch, so there is nothing to
    // release.
    if (line.size() > kRecordJsonLimits.maxLength) return fail(record, kTooLarge);
    std::uint64_t stoppedAt = 0;
    if (auto parsed = parseJsonInto(line, kRecordJsonLimits, scratch.tree, &stoppedAt); !parsed) {
      scratch.releaseJsonScratch(line.size());
      return fail(record, jsonParseMessage(parsed.error()), u32(stoppedAt));
    }
  }

  countUntidyUnits(json, scratch.untidy);
  // The path must start empty, because appendName puts a dot before a key whenever something
  // precedes it.
  scratch.path.clear();
  Flattener(context.kind, line, offset, record, scratch).flattenJson(scratch.tree, 0);
  // CLEF leaves @l out for Information events, so the level is supplied here. This has to follow
  // the flattening, when a level present in the line is already a field.
  if (context.kind == kFormatClef && !record.fieldByName(u"@l")) {
    record.addOwnedField(u"@l", u"Information", SemanticRole::Severity);
  }
  // The fields now refer to the line or to what the record keeps, not to the scratch, so its
  // buffers may go.
  scratch.releaseJsonScratch(json.size());
  record.parsed = true;
  return true;
}

}  // namespace formats
}  // namespace qv
