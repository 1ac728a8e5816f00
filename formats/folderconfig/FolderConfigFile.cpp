/*
 * Turns the bytes of a folder configuration into a LocalConfig, and a LocalConfig back into text.
 * Reading goes through a Reader made for one call, which parses the JSON, keeps the whole tree in
 * LocalConfig::document and then takes the schema version, root, defaults and rules from it in
 * that order, stopping at the first error. Writing starts from a copy of that tree and sets or
 * removes just the members it knows, so the others come through. Both directions share the key
 * constants, and the order of kTopLevelKeys decides the order of the written members.
 */
#include "formats/folderconfig/FolderConfigFile.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/json/JsonParser.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "core/text/utf/Utf8Bytes.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/folderconfig/RulePattern.h"

namespace qv {

namespace {

// Tighter than stored JSON in general: a folder configuration is small and flat.
constexpr JsonLimits kFolderConfigJsonLimits{1'048'576, 16, 20'000};
// Five digits reach at most 99999, so the digit loop in readSchemaVersion cannot overflow its
// 32-bit value.
constexpr std::size_t kMaxSchemaDigits = 5;
constexpr std::int32_t kFolderConfigSchemaVersion = 1;

constexpr std::u16string_view kSchemaVersionKey = u"schemaVersion";
constexpr std::u16string_view kRootKey = u"root";
constexpr std::u16string_view kDefaultsKey = u"defaults";
constexpr std::u16string_view kRulesKey = u"rules";
constexpr std::u16string_view kFormatKey = u"format";
constexpr std::u16string_view kMatchKey = u"match";
// Also the order of the members a written file begins with.
constexpr std::array<std::u16string_view, 4> kTopLevelKeys = {kSchemaVersionKey, kRootKey, kDefaultsKey,
                                                              kRulesKey};

// Serves a single read: the exits move result_ out, so a second call on the same object would
// start from a moved-from result. The member readers return false after recording an error and
// true otherwise, also when their member is absent, in which case the LocalConfig default stands.
class Reader {
 public:
  LocalConfigReadResult read(std::string_view bytes) {
    // The size is tested before any decoding or parsing, and it counts a byte order mark if there
    // is one.
    if (bytes.size() > kMaxFolderConfigBytes) return fail(folderConfigTooLargeText());
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    JsonParseResult parsed = parseJson(utf8ToUtf16(bytes), kFolderConfigJsonLimits);
    if (!parsed.node) return fail(u"not valid JSON: " + parsed.error);
    if (parsed.node->kind != JsonKind::Object) return fail(u"the file must be one JSON object");
    LocalConfig config;
    // The tree moves into the configuration before the members are read, because the readers look
    // them up in config.document.
    config.document = std::move(*parsed.node);
    warnUnknownTopLevel(config.document);
    // The chain stops at the first false, so at most one error is reported, together with the
    // warnings gathered up to then; result_.config is still empty at that point.
    if (!readSchemaVersion(config) || !readRoot(config) || !readDefaults(config) || !readRules(config)) {
      return std::move(result_);
    }
    result_.config = std::move(config);
    return std::move(result_);
  }

 private:
  LocalConfigReadResult fail(std::u16string message) {
    error(std::move(message));
    return std::move(result_);
  }
  void error(std::u16string message) { result_.problems.push_back({kLocalConfigError, std::move(message)}); }
  // `label` begins the message ("rule 2: "), `path` the member's name ("defaults.").
  void warnUnknown(std::u16string_view label, std::u16string_view path, std::u16string_view name) {
    result_.problems.push_back(
        {kLocalConfigWarning, format(u"{}unknown setting \"{}{}\" (kept, not used)", label, path, name)});
  }

  void warnUnknownTopLevel(const JsonNode& document) {
    for (const JsonNode& member : document.children) {
      if (std::find(kTopLevelKeys.begin(), kTopLevelKeys.end(), member.key) == kTopLevelKeys.end()) {
        warnUnknown(u"", u"", member.key);
      }
    }
  }

  bool readSchemaVersion(LocalConfig& config) {
    const JsonNode* node = JsonNode::find(&config.document, kSchemaVersionKey);
    if (!node) return true;
    // The number is judged by the text its node carries, so "-1", "1.0" and "1e3" are refused for
    // holding something other than digits.
    const std::u16string& digits = node->text;
    const bool wellFormed =
        node->kind == JsonKind::Number && !digits.empty() && digits.size() <= kMaxSchemaDigits &&
        std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    // Zero stands for a malformed value and fails the next test just as a written 0 does. For "12"
    // the loop gives 1, then 1 * 10 + 2 = 12, which passes that test and is then refused as newer
    // than 1.
    std::int32_t value = 0;
    if (wellFormed) {
      for (char16_t c : digits) value = value * 10 + (c - u'0');
    }
    if (value < 1) {
      error(u"\"schemaVersion\" must be a whole number >= 1");
      return false;
    }
    if (value > kFolderConfigSchemaVersion) {
      error(format(u"made by a newer Varnek (schema {}; this version reads {})", value,
                   kFolderConfigSchemaVersion));
      return false;
    }
    config.schemaVersion = value;
    return true;
  }

  bool readRoot(LocalConfig& config) {
    const JsonNode* node = JsonNode::find(&config.document, kRootKey);
    if (!node) return true;
    if (node->kind != JsonKind::Boolean) {
      error(u"\"root\" must be true or false");
      return false;
    }
    config.root = node->text == u"true";
    // Remembers that the member was there, so that the writer puts back an explicit false instead
    // of leaving it out.
    config.rootGiven = true;
    return true;
  }

  bool readDefaults(LocalConfig& config) {
    const JsonNode* node = JsonNode::find(&config.document, kDefaultsKey);
    if (!node) return true;
    if (node->kind != JsonKind::Object) {
      error(u"\"defaults\" must be an object");
      return false;
    }
    for (const JsonNode& member : node->children) {
      if (member.key != kFormatKey) warnUnknown(u"", u"defaults.", member.key);
    }
    const JsonNode* formatNode = JsonNode::find(node, kFormatKey);
    // An object without "format" is valid: defaultFormat stays empty, which stands for no folder
    // default.
    if (!formatNode) return true;
    if (formatNode->kind != JsonKind::String || !formatIdFromText(formatNode->text)) {
      error(u"\"defaults.format\" must be a format id such as \"builtin:applog\" or \"custom:my-profile\"");
      return false;
    }
    config.defaultFormat = formatNode->text;
    return true;
  }

  bool readRules(LocalConfig& config) {
    const JsonNode* node = JsonNode::find(&config.document, kRulesKey);
    if (!node) return true;
    if (node->kind != JsonKind::Array) {
      error(u"\"rules\" must be a list");
      return false;
    }
    if (node->children.size() > kMaxFolderConfigRules) {
      error(format(u"more than {} rules", kMaxFolderConfigRules));
      return false;
    }
    for (std::size_t i = 0; i < node->children.size(); ++i) {
      // Labels count from one, so children[1] is reported as "rule 2". One bad rule rejects the
      // whole configuration, since its false passes up through readRules to read.
      if (!readRule(config, node->children[i], format(u"rule {}", i + 1))) return false;
    }
    return true;
  }

  bool readRule(LocalConfig& config, const JsonNode& rule, const std::u16string& label) {
    if (rule.kind != JsonKind::Object) {
      error(label + u" must be an object with \"match\" and \"format\"");
      return false;
    }
    const JsonNode* match = JsonNode::find(&rule, kMatchKey);
    if (!match || match->kind != JsonKind::String) {
      error(label + u": \"match\" is required (a file name or pattern)");
      return false;
    }
    // The check normalises a copy of its own, so the text goes in as the file has it; the
    // normalised form is stored only once the rule has passed.
    if (Checked<void> valid = checkRulePattern(match->text); !valid) {
      error(label + u": " + valid.problem());
      return false;
    }
    const JsonNode* formatNode = JsonNode::find(&rule, kFormatKey);
    if (!formatNode || formatNode->kind != JsonKind::String || !formatIdFromText(formatNode->text)) {
      error(label + u": \"format\" must be a format id such as \"builtin:jsonl\"");
      return false;
    }
    for (const JsonNode& member : rule.children) {
      if (member.key != kMatchKey && member.key != kFormatKey) warnUnknown(label + u": ", u"", member.key);
    }
    // The whole rule node is copied beside the two values, because writeRules builds on it to keep
    // the rule's unknown members.
    config.rules.push_back({normalizeRulePattern(match->text), formatNode->text, rule});
    return true;
  }

  LocalConfigReadResult result_;
};

JsonNode member(std::u16string_view key, JsonKind kind, std::u16string text) {
  JsonNode node;
  node.kind = kind;
  node.key = std::u16string(key);
  node.hasKey = true;
  node.text = std::move(text);
  return node;
}

// Replaces the first member of that name in its place (dropping later duplicates), or appends it.
void setMember(JsonNode& object, JsonNode value) {
  auto& children = object.children;
  auto first =
      std::find_if(children.begin(), children.end(), [&](const JsonNode& c) { return c.key == value.key; });
  if (first == children.end()) {
    children.push_back(std::move(value));
    return;
  }
  // The name is copied first: the next statement moves value away, and the erase still has to
  // compare against it. The erase begins after first, so the member just replaced survives.
  const std::u16string key = value.key;
  *first = std::move(value);
  children.erase(std::remove_if(first + 1, children.end(), [&](const JsonNode& c) { return c.key == key; }),
                 children.end());
}

void removeMember(JsonNode& object, std::u16string_view key) {
  auto& children = object.children;
  children.erase(
      std::remove_if(children.begin(), children.end(), [&](const JsonNode& c) { return c.key == key; }),
      children.end());
}

// Gives a copy to build on, or an empty object when the node is null or of another kind; this is
// how a configuration or rule that came from no file can be written.
JsonNode objectFrom(const JsonNode* node) {
  if (node && node->kind == JsonKind::Object) return *node;
  JsonNode object;
  object.kind = JsonKind::Object;
  return object;
}

// The position in kTopLevelKeys: 0 for "schemaVersion", 3 for "rules", and 4, the end, for a name
// not in the list.
std::size_t rankOf(const JsonNode& member) {
  return static_cast<std::size_t>(std::find(kTopLevelKeys.begin(), kTopLevelKeys.end(), member.key) -
                                  kTopLevelKeys.begin());
}

// Clearing the format keeps the object as long as it has other members; once nothing is left the
// whole member goes, so no empty "defaults" is written.
void writeDefaults(JsonNode& document, const LocalConfig& config) {
  JsonNode defaults = objectFrom(JsonNode::find(&document, kDefaultsKey));
  if (config.defaultFormat.empty()) {
    removeMember(defaults, kFormatKey);
  } else {
    setMember(defaults, member(kFormatKey, JsonKind::String, config.defaultFormat));
  }
  if (defaults.children.empty()) {
    removeMember(document, kDefaultsKey);
    return;
  }
  // An object newly made by objectFrom has no name yet, and setMember finds the place in the
  // document by the key.
  defaults.key = std::u16string(kDefaultsKey);
  defaults.hasKey = true;
  setMember(document, std::move(defaults));
}

void writeRules(JsonNode& document, const LocalConfig& config) {
  if (config.rules.empty()) {
    removeMember(document, kRulesKey);
    return;
  }
  JsonNode rules = member(kRulesKey, JsonKind::Array, {});
  for (const LocalConfigRule& rule : config.rules) {
    JsonNode object = objectFrom(&rule.node);
    // Elements of an array carry no name, so a key the node may hold is cleared.
    object.key.clear();
    object.hasKey = false;
    // In a rule the program added, this order puts "match" before "format"; in a rule that was
    // read, each keeps its place.
    setMember(object, member(kMatchKey, JsonKind::String, rule.match));
    setMember(object, member(kFormatKey, JsonKind::String, rule.format));
    rules.children.push_back(std::move(object));
  }
  setMember(document, std::move(rules));
}

}  // namespace

std::u16string folderConfigTooLargeText() {
  return format(u"the file is larger than {} KB", kMaxFolderConfigBytes / 1024);
}

LocalConfigReadResult readFolderConfigFile(std::string_view bytes) {
  return Reader().read(bytes);
}

std::string writeFolderConfigText(const LocalConfig& config) {
  JsonNode document = objectFrom(&config.document);
  document.key.clear();
  document.hasKey = false;
  setMember(document, member(kSchemaVersionKey, JsonKind::Number, format(u"{}", config.schemaVersion)));
  // A root that is false and was not given stays out of the file, so saving does not add a member
  // the user never wrote.
  if (config.root || config.rootGiven) {
    setMember(document, member(kRootKey, JsonKind::Boolean, config.root ? u"true" : u"false"));
  } else {
    removeMember(document, kRootKey);
  }
  writeDefaults(document, config);
  writeRules(document, config);
  // Unknown members share rank 4, so only a stable sort keeps them in the order they had among
  // themselves.
  std::stable_sort(document.children.begin(), document.children.end(),
                   [](const JsonNode& a, const JsonNode& b) { return rankOf(a) < rankOf(b); });
  std::u16string text;
  JsonNode::write(text, document, 2, 0, true);
  std::string utf8 = utf16ToUtf8(text);
  // Removing single bytes is possible after encoding because no UTF-8 multi-byte character
  // contains a byte below 0x80.
  utf8.erase(std::remove(utf8.begin(), utf8.end(), '\r'), utf8.end());
  while (!utf8.empty() && utf8.back() == '\n') utf8.pop_back();
  utf8.push_back('\n');
  return utf8;
}

std::u16string folderConfigPath(std::u16string_view folder) {
  return joinPath(folder, kFolderConfigName);
}

}  // namespace qv
