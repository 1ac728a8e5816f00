#pragma once
// The per-file test that folder searches and file discoveries carry for AI clients: a snapshot of the
// rule states taken when the request started, shared read-only between threads.

#include <memory>
#include <string_view>
#include <vector>

#include "ai/access/AiAccessRuleState.h"

namespace qv {

class FileAccessFilter {
 public:
  virtual ~FileAccessFilter() = default;
  // May this file be read for AI clients? Judged by where the rules really lead.
  virtual bool allows(std::u16string_view path) const = 0;
};

class AccessFilter final : public FileAccessFilter {
 public:
  static std::shared_ptr<const FileAccessFilter> makeShared(std::vector<AiAccessRuleState> rules);
  explicit AccessFilter(std::vector<AiAccessRuleState> rules) : rules_(std::move(rules)) {}
  bool allows(std::u16string_view path) const override;

 private:
  const std::vector<AiAccessRuleState> rules_;
};

}  // namespace qv
