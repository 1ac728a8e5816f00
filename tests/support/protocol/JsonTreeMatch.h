/*
 * Walks both trees together, depth first, and stops at the first difference, which it reports with
 * its path from the root.
 */
#pragma once
// Compares two JSON trees by content (kinds, keys, texts, children), ignoring offsets.

#include <gtest/gtest.h>

#include <string>

#include "core/json/JsonNode.h"
#include "core/text/utf/Utf.h"

namespace qv::testing {

inline ::testing::AssertionResult sameTree(const JsonNode& a, const JsonNode& b,
                                           const std::string& path = "$") {
  if (a.kind != b.kind) return ::testing::AssertionFailure() << path << ": kinds differ";
  // `hasKey` is compared too, so that an empty key and no key at all count as different.
  if (a.hasKey != b.hasKey || a.key != b.key) {
    return ::testing::AssertionFailure()
           << path << ": keys differ (" << toUtf8(a.key) << " / " << toUtf8(b.key) << ")";
  }
  if (a.text != b.text) {
    return ::testing::AssertionFailure()
           << path << ": texts differ (" << toUtf8(a.text) << " / " << toUtf8(b.text) << ")";
  }
  // Equal counts make the shared index below valid for both. Children pair by position, so the
  // same members in another order differ.
  if (a.children.size() != b.children.size()) {
    return ::testing::AssertionFailure()
           << path << ": " << a.children.size() << " vs " << b.children.size() << " children";
  }
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    // Child indexes build the path: "$/1/0" is the first child of the root's second child.
    auto result = sameTree(a.children[i], b.children[i], path + "/" + std::to_string(i));
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qv::testing
