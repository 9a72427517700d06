/*
 * Connects the engine's callbacks to a ProgressLine by passing its address as the untyped user
 * pointer, which line_of casts back.
 */
#include "tilemill/progresshooks.h"

#include "engine/stdoutprint.h"

namespace {

ProgressLine& line_of(void* user)
{
    return *static_cast<ProgressLine*>(user);
}

}  // namespace

ProgressHooks progress_hooks_for(ProgressLine& line)
{
    ProgressHooks h;
    h.set_weights = [](void* u, int count, const int* weights) { progress_set_weights(line_of(u), count, weights); };
    h.next_step = [](void* u, int n) { progress_next_step(line_of(u), n); };
    h.progress = [](void* u, long long done, long long total) { progress_update(line_of(u), done, total); };
    // Printed through "%s" so that a percent sign in the text is not taken as a format.
    h.message = [](void*, const char* text) { print_flushed("%s", text); };
    h.user = &line;
    return h;
}
