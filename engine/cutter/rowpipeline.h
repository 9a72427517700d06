// Streams blocks of image rows from one producer to several consumers on a few threads. Every
// consumer takes the blocks strictly in order; a block's memory is reused once all are done with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Fills block `index` (its rows into `rows`).
using RowBlockProducer = std::function<void(int index, uint8_t* rows)>;
// Takes block `index`; false stops the whole run.
using RowBlockConsumer = std::function<bool(int index, const uint8_t* rows)>;

// Runs until every consumer has taken every block, or one consumer fails (returns false then).
// threads counts the caller's thread; with 1 everything runs on the caller's thread in order.
bool run_row_pipeline(int threads, int block_count, size_t block_bytes, const RowBlockProducer& produce,
                      const std::vector<RowBlockConsumer>& consumers);

// Threads for image work: TILEMILL_THREADS when set (1 forces single-threaded work), else as many as
// the machine has, up to 16.
int image_thread_count();
