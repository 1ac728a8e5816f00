/*
 * Searches, frees and writes out trees of JsonNode values. Lookups return pointers into the tree,
 * valid only while it is neither changed nor destroyed. A null pointer means no match and passes
 * through find, findPath and textOf, so a chain of lookups needs one check, at its end. Freeing
 * and writing keep their own list of work instead of recursing, so a deep tree costs heap, not
 * call stack.
 */
#include "core/json/JsonNode.h"

#include "core/json/JsonWriter.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

// A depth below zero counts as 0. `indentWidth` must not be negative, as the cast would make it a
// huge count.
void appendIndent(std::u16string& out, int indentWidth, int depth) {
  out.push_back(u'\n');
  out.append(static_cast<std::size_t>(indentWidth) * static_cast<std::size_t>(depth > 0 ? depth : 0), u' ');
}

char16_t closerOf(const JsonNode& node) {
  return node.kind == JsonKind::Object ? u'}' : u']';
}

}  // namespace

JsonNode::~JsonNode() {
  // Children without children of their own are freed by the vector alone; only deeper trees need the list.
  if (std::none_of(children.begin(), children.end(), [](const JsonNode& c) { return !c.children.empty(); })) {
    return;
  }
  std::vector<std::vector<JsonNode>> pending;
  pending.push_back(std::move(children));
  while (!pending.empty()) {
    std::vector<JsonNode> level = std::move(pending.back());
    pending.pop_back();
    for (JsonNode& child : level) {
      // Taking a child's children before `level` is destroyed leaves that child a leaf, so its own
      // destructor returns at the check above and nothing nests.
      if (!child.children.empty()) pending.push_back(std::move(child.children));
    }
  }
}

// `children` is left filled: whoever reuses the node must overwrite or remove the old ones.
void JsonNode::reset() {
  kind = JsonKind::Null;
  key.clear();
  hasKey = false;
  text.clear();
  valueStart = valueEnd = keyStart = keyEnd = 0;
}

const JsonNode* JsonNode::find(const JsonNode* node, std::u16string_view name) {
  if (node == nullptr || node->kind != JsonKind::Object) return nullptr;
  for (const JsonNode& child : node->children) {
    if (child.key == name) return &child;
  }
  return nullptr;
}

const JsonNode* JsonNode::member(const JsonNode& node, std::u16string_view key) {
  for (const JsonNode& child : node.children) {
    // The kind is not checked here, so `hasKey` is what keeps array elements, whose key is empty,
    // from matching an empty name.
    if (child.hasKey && child.key == key) return &child;
  }
  return nullptr;
}

// With no names the result is `node` itself. With duplicate keys only the first is followed, even
// if a later one would complete the path.
const JsonNode* JsonNode::findPath(const JsonNode* node, std::initializer_list<std::u16string_view> names) {
  for (const std::u16string_view name : names) {
    node = find(node, name);
    if (node == nullptr) return nullptr;
  }
  return node;
}

std::u16string JsonNode::textOf(const JsonNode* node) {
  if (node == nullptr) return {};
  switch (node->kind) {
    case JsonKind::String:
    case JsonKind::Number:
    case JsonKind::Boolean:
      return node->text;
    // A JSON null holds the text "null" but reads as empty here, just like a missing member.
    default:
      return {};
  }
}

std::u16string JsonNode::textAt(const JsonNode* node, std::initializer_list<std::u16string_view> names) {
  return textOf(findPath(node, names));
}

void JsonNode::write(std::u16string& out, const JsonNode& node, int indentWidth, int depth, bool indent) {
  // Iterative, so that writing a tree never needs more stack than the tree is deep.
  struct Frame {
    const JsonNode* node;
    std::size_t next;
    int depth;
  };
  // Reused by the thread: record parsers write nested values once per line. write() never calls itself.
  thread_local std::vector<Frame> open;
  // The list outlives the call, so frames left by a call that ended in an exception must go.
  open.clear();
  const auto begin = [&](const JsonNode& value, int level) {
    switch (value.kind) {
      case JsonKind::String:
        json::appendQuoted(out, value.text);
        return;
      case JsonKind::Number:
      case JsonKind::Boolean:
      case JsonKind::Null:
        out += value.text;
        return;
      case JsonKind::Object:
      case JsonKind::Array:
        break;
    }
    out.push_back(value.kind == JsonKind::Object ? u'{' : u'[');
    if (value.children.empty()) {
      // An empty container is closed at once and stays on one line, as {} or [].
      out.push_back(closerOf(value));
    } else {
      open.push_back({&value, 0, level});
    }
  };

  // With indent, width 2 and depth 0, {"a":[1]} puts "a" after 2 spaces, 1 after 4, then ] after 2
  // and } after 0.
  begin(node, depth);
  while (!open.empty()) {
    Frame& frame = open.back();
    const JsonNode& container = *frame.node;
    if (frame.next == container.children.size()) {
      if (indent) appendIndent(out, indentWidth, frame.depth);
      out.push_back(closerOf(container));
      open.pop_back();
      continue;
    }
    const JsonNode& child = container.children[frame.next];
    // Advancing `next` before the child is opened lets this frame resume at the following child.
    if (frame.next++ > 0) out.push_back(u',');
    const int childDepth = frame.depth + 1;
    if (indent) appendIndent(out, indentWidth, childDepth);
    if (container.kind == JsonKind::Object) {
      json::appendQuoted(out, child.key);
      out += indent ? u": " : u":";
    }
    begin(child, childDepth);  // may grow `open`: `frame` is not used after this
  }
}

std::u16string JsonNode::toText(const JsonNode& node) {
  std::u16string out;
  write(out, node, 0, 0, false);
  return out;
}

}  // namespace qv
