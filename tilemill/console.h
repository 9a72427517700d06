// Console output and input of the tiler: every report goes to standard output and is flushed at
// once (a parent process reads it live); answers are single characters from standard input.
#pragma once

#include <string>
#include <vector>

// Reads one character from standard input after flushing standard output; EOF gives -1.
int read_console_char();
// Lower-cases an ASCII letter answer.
int lower_answer(int c);

// The progress line of long operations, rewritten in place with a carriage return.
struct ProgressLine {
    bool* quiet = nullptr;  // the run's quiet setting, read at every update
    std::string label;
    int steps = 1;
    int step = 0;
    std::vector<int> weights;  // empty: steps count equally
    int weight_total = 0;
    int last_percent = -1;
};

void progress_set_weights(ProgressLine& p, int count, const int* weights);
void progress_next_step(ProgressLine& p, int n);
void progress_update(ProgressLine& p, long long done, long long total);
void progress_set_label(ProgressLine& p, const std::string& label);
// Blanks the line and empties the label.
void progress_clear(ProgressLine& p);
// The percentage that progress_update would print (exposed for tests).
int progress_percent(const ProgressLine& p, long long done, long long total);
