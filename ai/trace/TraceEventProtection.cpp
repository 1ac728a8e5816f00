/*
 * Masks and shortens a traced call's texts in place through the call's AiDataProtection and trims
 * its lists. Numbers, times, statuses, the investigation id and the origin are left as they are.
 */
#include "ai/trace/TraceEventProtection.h"

#include "ai/protection/AiRedaction.h"

namespace qv {
namespace {

template <typename List>
void keepFirst(List& list, std::size_t count) {
  if (list.size() > count) list.resize(count);
}

}  // namespace

void protectTraceEvent(TraceEvent& event, AiDataProtection& protection) {
  const auto protect = [&protection](std::u16string& text, std::size_t bound) {
    text = protectTextForAi(protection, text, bound);
  };
  protect(event.tool, 64);
  protect(event.activity, 120);
  protect(event.phase, 16);
  protect(event.category, 64);
  protect(event.decisionDetail, 300);
  protect(event.accessPolicy, 32);
  protect(event.resourceClass, 16);
  protect(event.summary, 300);
  protect(event.scope, 300);
  protect(event.error, 300);
  for (TracePairs* pairs : {&event.args, &event.results}) {
    // Trimmed before masking, so entries past the limit cost no masking work.
    keepFirst(*pairs, 24);
    for (auto& [name, value] : *pairs) {
      // The value of a secret field is never kept, whatever it looks like.
      const bool secret = protection.ruleForField(name) != nullptr;
      // The name is masked only after its rule has been looked up, because a masked or shortened
      // name might no longer match the rule.
      protect(name, 64);
      if (secret) {
        value = u"***";
      } else {
        protect(value, 300);
      }
    }
  }
  // For the lists, the first entries are the ones that stay, so whoever fills an event should put
  // the most important first.
  keepFirst(event.refs, 32);
  for (TraceRef& ref : event.refs) {
    protect(ref.kind, 24);
    protect(ref.id, 128);
    protect(ref.label, 120);
    protect(ref.role, 24);
  }
  keepFirst(event.paths, 20);
  for (auto& path : event.paths) protect(path, 1024);
  keepFirst(event.excerpts, 3);
  for (auto& excerpt : event.excerpts) protect(excerpt, 160);
  keepFirst(event.warnings, 5);
  for (auto& warning : event.warnings) protect(warning, 300);
}

}  // namespace qv
