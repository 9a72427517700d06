// What a run leaves behind when a signal (SIGINT, SIGTERM, SIGHUP) stops it: the page store's swap
// files and the temporary files registered here are deleted, then the process ends by that signal.
// Install at the start of main, before any other thread starts; the registry takes any thread.
#pragma once

#include <string>

// Blocks the three signals in the calling thread (and so in every thread started after it) and
// starts the thread that waits for them. Later calls do nothing.
void install_interrupt_cleanup();

// A temporary file the run deletes itself when done; a signal deletes it while it is registered.
void register_temp_file(const std::string& path);
void unregister_temp_file(const std::string& path);
