/*
 * Reads single-key answers and draws a progress line that rewrites itself. An operation is split
 * into equal or weighted steps; progress_update turns the position within the current step into an
 * overall percentage and prints when that number differs from the last one printed. Setting a
 * label or clearing the line resets the remembered number to -1, which forces the next print.
 */
#include "tilemill/console.h"

#include "engine/stdoutprint.h"

#include <cstdarg>
#include <cstdio>

int read_console_char()
{
    std::fflush(stdout);
    int c = std::getchar();
    return c == EOF ? -1 : c;
}

int lower_answer(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

void progress_set_weights(ProgressLine& p, int count, const int* weights)
{
    p.steps = count > 0 ? count : 1;
    p.step = 0;
    p.weights.clear();
    p.weight_total = 0;
    if (weights) {
        p.weights.assign(weights, weights + p.steps);
        for (int w : p.weights) p.weight_total += w;
    }
}

void progress_next_step(ProgressLine& p, int n)
{
    if (n == 0)
        ++p.step;
    else
        p.step = n - 1;
}

int progress_percent(const ProgressLine& p, long long done, long long total)
{
    if (total <= 0) total = 1;
    if (!p.weights.empty() && p.weight_total > 0) {
        double finished = 0;
        for (int i = 0; i < p.step && i < int(p.weights.size()); ++i) finished += p.weights[size_t(i)];
        double current = p.step < int(p.weights.size()) ? p.weights[size_t(p.step)] : 0;
        // Weights 1 and 3 at step 1, half done, give (1 + 0.5 * 3) * 100 / 4 = 62.5, cut to 62.
        return int((finished + double(done) / double(total) * current) * 100.0 / p.weight_total);
    }
    return int(double(done) * 100.0 / double(total) / p.steps + double(p.step) * 100.0 / p.steps + 0.5);
}

void progress_update(ProgressLine& p, long long done, long long total)
{
    if (p.quiet && *p.quiet) return;
    int percent = progress_percent(p, done, total);
    if (percent == p.last_percent) return;
    p.last_percent = percent;
    // A long label keeps its first and last 30 characters, 63 with the dots, so progress_clear's
    // 78 blanks cover it.
    if (p.label.size() > 66)
        print_flushed("%30.30s...%30.30s %d%%    \r", p.label.c_str(), p.label.c_str() + p.label.size() - 30, percent);
    else
        print_flushed("%s %d%%    \r", p.label.c_str(), percent);
}

void progress_set_label(ProgressLine& p, const std::string& label)
{
    p.label = label;
    p.last_percent = -1;
}

void progress_clear(ProgressLine& p)
{
    if (!(p.quiet && *p.quiet)) print_flushed("\r%78s\r", "");
    p.label.clear();
    p.last_percent = -1;
}
