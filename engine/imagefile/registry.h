// The open-file registry: keeps the number of open image files within the process's limit by
// closing idle reopenable files (JPEG readers and writers) and reopening them on their next use.
// Entries are owned by the registry and name their ImageFile; calls may come from any thread.
#pragma once

#include "engine/imagefile/imagefile.h"

// Called before a file is opened: at the limit, closes the first idle reopenable file.
void registry_before_open();
// Enters a freshly opened ImageFile (its path and, if it has one, f.file); sets f.registry_slot.
void registry_enter(ImageFile& f);
// Marks f busy for one read, write or close, reopening its file if the registry had closed it
// ("rb" for readers at the saved position, "ab" for writers). A file that cannot be reopened is
// fatal: "FATALERROR: unable to open file '<path>'!" and exit code 1.
void registry_begin_access(ImageFile& f);
void registry_end_access(ImageFile& f);
// Removes f's entry (at close).
void registry_leave(ImageFile& f);
// For a process about to end by a signal: from now on every thread that opens, creates, reads,
// writes or closes an image file waits (for the end). Any thread may call it, once.
void registry_hold_for_exit();

// The number of files the registry keeps open at most: min(2032, RLIMIT_NOFILE soft limit - 64)
// after raising the soft limit to the hard one at first use.
int registry_limit();
// Replaces the limit (tests); 0 restores the default.
void registry_set_limit(int limit);
int registry_open_count();
// Whether the registry currently holds f's file open.
bool registry_is_open(const ImageFile& f);
