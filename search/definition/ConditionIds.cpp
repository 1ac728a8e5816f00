#include "search/definition/ConditionIds.h"

#include <algorithm>
#include <vector>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

constexpr std::size_t kMaxIdDigits = 4;

void listPreOrder(PredicateNode& root, std::vector<PredicateNode*>& out) {
  // An explicit stack, so that the order is pre-order without recursion.
  std::vector<PredicateNode*> pending{&root};
  while (!pending.empty()) {
    PredicateNode* node = pending.back();
    pending.pop_back();
    out.push_back(node);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      pending.push_back(&*child);
    }
  }
}

char16_t idLetterOf(const PredicateNode& node) {
  return node.isGroup() ? u'G' : u'C';
}

}  // namespace

bool isConditionIdText(std::u16string_view id) {
  if (id.size() < 2 || id.size() > 1 + kMaxIdDigits) return false;
  if (id[0] != u'C' && id[0] != u'G') return false;
  if (id[1] == u'0') return false;
  return std::all_of(id.begin() + 1, id.end(), isAsciiDigit);
}

std::uint32_t conditionIdNumber(std::u16string_view id) {
  if (!isConditionIdText(id)) return 0;
  std::uint32_t number = 0;
  for (char16_t c : id.substr(1)) number = number * 10 + static_cast<std::uint32_t>(c - u'0');
  return number;
}

void assignConditionIds(PredicateNode& root, std::uint32_t& lastCondition, std::uint32_t& lastGroup) {
  std::vector<PredicateNode*> nodes;
  listPreOrder(root, nodes);

  std::vector<std::u16string_view> kept;
  for (PredicateNode* node : nodes) {
    if (node->id.empty()) continue;
    const bool fits = node->id[0] == idLetterOf(*node) && isConditionIdText(node->id) &&
                      std::find(kept.begin(), kept.end(), node->id) == kept.end();
    if (!fits) {
      node->id.clear();
      continue;
    }
    kept.push_back(node->id);
    std::uint32_t& counter = node->isGroup() ? lastGroup : lastCondition;
    counter = std::max(counter, conditionIdNumber(node->id));
  }

  for (PredicateNode* node : nodes) {
    if (!node->id.empty()) continue;
    std::uint32_t& counter = node->isGroup() ? lastGroup : lastCondition;
    if (counter >= kMaxConditionIdNumber) continue;
    ++counter;
    node->id = format(u"{}{}", idLetterOf(*node), counter);
  }
}

PredicateNode withoutConditionIds(PredicateNode root) {
  std::vector<PredicateNode*> nodes;
  listPreOrder(root, nodes);
  for (PredicateNode* node : nodes) node->id.clear();
  return root;
}

}  // namespace qv
