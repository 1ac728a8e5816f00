#pragma once
// One performance counter to collect and how to show it: the record a metric source and a metric
// condition name. Its JSON form is shared by every place that stores a metric.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// How a "Process" instance is bound.
enum class MetricPolicy : std::uint8_t { fixed = 0, followName = 1, pinPid = 2 };

enum class MetricUnit : std::uint8_t {
  count = 0,
  percent = 1,
  bytes = 2,
  bytesPerSecond = 3,
  perSecond = 4,
  seconds = 5,
};

enum class MetricNormalize : std::uint8_t { none = 0, machine = 1 };

struct MetricDefinition {
  std::u16string key;   // derived from the other fields; never stored
  std::u16string name;  // after reading always set (the given name, or the display name)
  std::u16string provider = u"pdh";
  std::u16string origin;  // in place of "local" in the key when not empty
  std::u16string object;
  std::u16string counter;
  std::u16string instance;
  MetricPolicy policy = MetricPolicy::fixed;
  std::uint32_t pid = 0;  // only for pinPid
  MetricUnit unit = MetricUnit::count;
  double scale = 1.0;
  MetricNormalize normalize = MetricNormalize::none;
  bool localized = false;
  std::u16string counterSet;  // a lower-case GUID without braces, or empty

  friend bool operator==(const MetricDefinition&, const MetricDefinition&) = default;
};

// The name shown with `counterText` for the counter: "Process name % Processor Time [PID 12]",
// "% Processor Time (_Total)", or the counter text alone without an instance.
std::u16string metricDisplayName(const MetricDefinition& metric, std::u16string_view counterText);

// The instance, cut at its first "#" for a pinned process (chrome#3 shows as chrome).
std::u16string metricProcessName(const MetricDefinition& metric);

// The metric's identity: "local:" (or the origin and ":"), then a backslash, the object, the instance in
// parentheses, a backslash and the counter; "|pid={}" for a pinned process, "|machine" for a value
// divided over the processors. Two definitions are the same metric when their keys are equal.
std::u16string metricKeyOf(const MetricDefinition& metric);

}  // namespace qv
