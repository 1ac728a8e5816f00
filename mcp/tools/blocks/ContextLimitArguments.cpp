/*
 * Reads three record limits in a fixed order and returns the first refusal unchanged, so one bad
 * argument stops the rest from being read.
 */
#include "mcp/tools/blocks/ContextLimitArguments.h"

namespace qv::mcp::detail {

Checked<ContextLimits> readContextLimits(const Arguments& arguments, const ContextLimits& defaults,
                                         const ContextLimits& maxima) {
  const auto text = arguments.integer("maxTextBytes", static_cast<std::int64_t>(defaults.maxTextBytes), 0,
                                      static_cast<std::int64_t>(maxima.maxTextBytes));
  if (!text) {
    return text.refusal();
  }
  const auto fields = arguments.integer("maxFields", static_cast<std::int64_t>(defaults.maxFields), 0,
                                        static_cast<std::int64_t>(maxima.maxFields));
  if (!fields) {
    return fields.refusal();
  }
  const auto fieldBytes =
      arguments.integer("maxFieldBytes", static_cast<std::int64_t>(defaults.maxFieldBytes), 64,
                        static_cast<std::int64_t>(maxima.maxFieldBytes));
  if (!fieldBytes) {
    return fieldBytes.refusal();
  }
  // The values are given by position and must follow the member order of ContextLimits. The
  // minimums of 0, 0 and 64 rule out negative numbers, so the casts to unsigned keep each value.
  return ContextLimits{static_cast<std::uint64_t>(*text), static_cast<std::uint64_t>(*fields),
                       static_cast<std::uint64_t>(*fieldBytes)};
}

}  // namespace qv::mcp::detail
