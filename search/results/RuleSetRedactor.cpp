/*
 * Compiles a new set on each call, so each redactor carries its own state.
 */
#include "search/results/RuleSetRedactor.h"

namespace qv {

std::shared_ptr<ILineRedactor> makeBuiltinRedactor() {
  auto set = compileRedactionRules({}, {}, {});
  if (!set) return nullptr;
  return std::make_shared<RuleSetRedactor>(std::move(*set));
}

}  // namespace qv
