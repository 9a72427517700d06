// The page store's console diagnostics ("-meminfo", "-memtest" of the conversion tool).
#pragma once

// Prints the total and available memory in MiB.
void pagestore_meminfo();
// Starts a synchronous store in the system temporary folder and locks 4 MiB blocks until a lock
// fails ("alloc error"), printing the figures each round. max_rounds > 0 stops after that many.
void pagestore_memtest(int max_rounds = 0);
