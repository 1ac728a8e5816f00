#pragma once
// One performance counter to collect and how to show it: the shared record of every place that stores or
// exchanges a metric. Two definitions are the same metric exactly when their keys are equal.

#include <cstdint>
#include <string>

namespace qv {

// How a process instance is bound.
enum class MetricPolicy : std::uint8_t {
  Fixed = 0,       // the instance as written
  FollowName = 1,  // a process followed by its name; a new process of that name continues the series
  PinPid = 2,      // exactly the process `pid`
};

// The unit of the values after scaling.
enum class MetricUnit : std::uint8_t {
  Count = 0,
  Percent = 1,
  Bytes = 2,
  BytesPerSecond = 3,
  PerSecond = 4,
  Seconds = 5,
};

enum class MetricNormalize : std::uint8_t {
  None = 0,
  Machine = 1,  // the value is divided over all processors
};

struct MetricDefinition {
  std::u16string key;   // derived from the fields below by instanceIdentity; never stored in JSON
  std::u16string name;  // display name; after reading always set
  std::u16string provider = u"pdh";
  std::u16string origin;  // prefix of the key in place of "local" when not empty
  std::u16string object;
  std::u16string counter;
  std::u16string instance;
  MetricPolicy policy = MetricPolicy::Fixed;
  std::uint32_t pid = 0;  // only for PinPid
  MetricUnit unit = MetricUnit::Count;
  double scale = 1.0;  // above 0
  MetricNormalize normalize = MetricNormalize::None;
  bool localized = false;     // object, counter and instance are names in the system's own language
  std::u16string counterSet;  // lower-case GUID without braces, or empty

  friend bool operator==(const MetricDefinition&, const MetricDefinition&) = default;
};

// "\object(instance)\counter", without the brackets when there is no instance.
std::u16string counterPath(const MetricDefinition& definition);
// The identity text the series are keyed by: "local:" (or the origin and ":"), the counter path, then
// "|pid=" and the pid for a pinned process and "|machine" when normalized over the machine.
std::u16string instanceIdentity(const MetricDefinition& definition);

}  // namespace qv
