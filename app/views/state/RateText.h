#pragma once
// Short texts of the status strip: the line rate and the state word of an event-log tab.

#include <cstdint>
#include <string>

namespace qv::app {

// "2.4 lines/s", "1,234 lines/s", "12.3K lines/s", "2.50M lines/s"; "ln/s" when compact.
std::u16string rateText(double linesPerSecond, bool compact);
// 0 "OPENING" ... 7 "ERROR"; empty for other values.
std::u16string liveStateText(int state);

}  // namespace qv::app
