#pragma once
// Qt keeps state of its own widgets on disk: the file dialog its folders, history and size in
// QtProject.conf of the user's configuration folder. A Forensic Mode session leaves no such trace.

namespace qv::app {

// Points every settings file Qt opens by itself at a place that can never be created, so that its
// writes fail quietly and its reads find nothing. Called once, before any window exists.
void keepToolkitStateOffDisk();

}  // namespace qv::app
