// The page store's console diagnostics ("-meminfo", "-memtest" of the conversion tool).
#pragma once

// Prints the total and available memory in MiB.
void pagestore_meminfo();
// Starts a synchronous store in the system temporary folder and locks 4 MiB blocks until a lock
// fails ("alloc error"), printing the figures each round. max_rounds > 0 stops after that many.
void pagestore_memtest(int max_rounds = 0);
// With PAGESTORE_STATS set in the environment, prints one line of the store's swap traffic and the
// most it held in memory to standard error (for benchmarks); nothing otherwise.
void pagestore_report_if_asked();
