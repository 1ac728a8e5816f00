/*
 * Turns a set and the choice made for it into metrics ready to observe, and gives the title to
 * match. The set itself is only read: each metric is copied, given its instance, policy and PID,
 * and then given a new key. Sets without a binding pass through untouched.
 */
#include "metrics/sets/MetricSetBinding.h"

#include "core/base/Format.h"
#include "metrics/definition/ProcessNames.h"

namespace qv {
namespace {

// A refusal of the user's choice, an invalid argument of the binding.
Refusal bindingError(std::u16string message) {
  return Refusal{std::move(message), makeError(ErrorKind::InvalidArgument, "metric set binding")};
}

Checked<std::vector<MetricDefinition>> bindInstance(const MetricSet& set, const MetricSetBinding& binding) {
  if (binding.instance.empty())
    return bindingError(u"Choose the " + set.bindingObject + u" instance this set observes.");
  std::vector<MetricDefinition> bound;
  for (const MetricDefinition& metric : set.metrics) {
    MetricDefinition copy = metric;
    copy.instance = binding.instance;
    copy.policy = MetricPolicy::Fixed;
    copy.pid = 0;
    // The total keeps the plain name; "sda" turns "Reads" into "Reads (sda)".
    if (binding.instance != u"_Total") copy.name += u" (" + binding.instance + u")";
    // The key comes last because it is made from the finished copy; left as it was, metrics bound
    // to different instances would share the template's key.
    copy.key = instanceIdentity(copy);
    bound.push_back(std::move(copy));
  }
  return bound;
}

}  // namespace

Checked<std::vector<MetricDefinition>> checkProcessChoice(const MetricSet& set,
                                                          const MetricSetBinding& binding) {
  if (set.binding == 0) return set.metrics;
  if (set.binding == 2) return bindInstance(set, binding);
  const std::u16string name = normalizeProcessName(binding.instance);
  // An empty result of the normalization means that the text cannot serve as a process name.
  if (name.empty()) return bindingError(u"Choose a process (a name without a path, brackets or wildcards).");
  if (binding.policy == MetricPolicy::PinPid && binding.pid == 0)
    return bindingError(u"A pinned process needs its PID.");
  const bool pinned = binding.policy == MetricPolicy::PinPid;
  std::vector<MetricDefinition> bound;
  for (const MetricDefinition& metric : set.metrics) {
    MetricDefinition copy = metric;
    copy.instance = name;
    // Every policy other than PinPid becomes FollowName, including the binding's default of Fixed,
    // and its PID is cleared to 0.
    copy.policy = pinned ? MetricPolicy::PinPid : MetricPolicy::FollowName;
    copy.pid = pinned ? binding.pid : 0;
    copy.name = name + u" " + metric.name;
    if (pinned) copy.name += format(u" [PID {}]", binding.pid);
    copy.key = instanceIdentity(copy);
    bound.push_back(std::move(copy));
  }
  return bound;
}

// Unlike checkProcessChoice this refuses nothing, so it suits a binding that was already accepted.
// A process "editor" pinned to 42 gives "editor [PID 42]", and disk "sda" gives "Disk & I/O: sda".
std::u16string processInstanceLabel(const MetricSet& set, const MetricSetBinding& binding) {
  if (set.binding == 0) return set.name;
  if (set.binding == 2)
    return binding.instance.empty() || binding.instance == u"_Total" ? set.name
                                                                     : set.name + u": " + binding.instance;
  const std::u16string name = normalizeProcessName(binding.instance);
  return binding.policy == MetricPolicy::PinPid ? format(u"{} [PID {}]", name, binding.pid) : name;
}

}  // namespace qv
