#pragma once
// The application log's file as a window that takes the main window's place attaches it: a linked
// window writes none.

namespace qv::app {

class IAppLogFile {
 public:
  virtual ~IAppLogFile() = default;
  // Attaches the log file once; false when it was not (attached already, Forensic Mode, or the data
  // folder not writable, which unless `quiet` is reported).
  virtual bool startAppLogFile(bool quiet) = 0;
};

}  // namespace qv::app
