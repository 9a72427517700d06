// Progress hooks handed to every long engine operation; the caller owns them and any user data.
// All hooks are optional (null = no report) and are called on the operation's own thread.
#pragma once

struct ProgressHooks {
    // Announces `count` steps, weighted by `weights` (may be null: all steps count equally).
    void (*set_weights)(void* user, int count, const int* weights) = nullptr;
    // n = 0 advances to the next step; n > 0 makes step n - 1 the current one.
    void (*next_step)(void* user, int n) = nullptr;
    // Progress of the current step.
    void (*progress)(void* user, long long done, long long total) = nullptr;
    // A message line for the console, already formatted.
    void (*message)(void* user, const char* text) = nullptr;
    void* user = nullptr;
};

inline void report_set_weights(const ProgressHooks* h, int count, const int* weights)
{
    if (h && h->set_weights) h->set_weights(h->user, count, weights);
}
inline void report_next_step(const ProgressHooks* h, int n)
{
    if (h && h->next_step) h->next_step(h->user, n);
}
inline void report_progress(const ProgressHooks* h, long long done, long long total)
{
    if (h && h->progress) h->progress(h->user, done, total);
}
inline void report_message(const ProgressHooks* h, const char* text)
{
    if (h && h->message) h->message(h->user, text);
}
