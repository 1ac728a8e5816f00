#pragma once
// One parsed JSON value and its children, with the offsets of its key and value in the parsed text.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class JsonKind : std::uint8_t {
  Object = 0,
  Array = 1,
  String = 2,
  Number = 3,
  Boolean = 4,  // told apart by `text`: "true" or "false"
  Null = 5,
};

struct JsonNode {
  JsonKind kind = JsonKind::Null;
  std::u16string key;  // escapes resolved; set only for members of an object
  bool hasKey = false;
  // String: the value unescaped; Number: the spelling as written, never converted; Boolean and Null: the
  // literal; containers: empty.
  std::u16string text;
  std::uint32_t valueStart = 0;
  std::uint32_t valueEnd = 0;
  std::uint32_t keyStart = 0;      // the key's opening quote
  std::uint32_t keyEnd = 0;        // just after the key's closing quote
  std::vector<JsonNode> children;  // document order; duplicate keys kept

  JsonNode() = default;
  JsonNode(const JsonNode&) = default;
  JsonNode(JsonNode&&) noexcept = default;
  JsonNode& operator=(const JsonNode&) = default;
  JsonNode& operator=(JsonNode&&) noexcept = default;
  // Frees deep trees with a loop: a tree as deep as a caller's limits allow must not exhaust the stack.
  ~JsonNode();

  // Back to a fresh `Null` node, keeping the allocations of its texts and children for reuse.
  void reset();

  // The first child whose key equals `name` exactly; null when `node` is null or not an object.
  static const JsonNode* find(const JsonNode* node, std::u16string_view name);
  // The first child with a key equal to `key`, whatever the node's kind.
  static const JsonNode* member(const JsonNode& node, std::u16string_view key);
  static const JsonNode* findPath(const JsonNode* node, std::initializer_list<std::u16string_view> names);
  // A copy of `text` for strings, numbers and booleans; empty for anything else or no node.
  static std::u16string textOf(const JsonNode* node);
  static std::u16string textAt(const JsonNode* node, std::initializer_list<std::u16string_view> names);

  // Appends the node as JSON text; with `indent`, one child per line, `indentWidth` spaces per level.
  static void write(std::u16string& out, const JsonNode& node, int indentWidth, int depth, bool indent);
  static std::u16string toText(const JsonNode& node);
};

}  // namespace qv
