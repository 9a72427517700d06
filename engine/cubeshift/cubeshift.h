// The conversion tool's entry point: sphere or cylinder to cube faces, strips and views. The tiler calls
// it in-process with an argument vector it builds; it returns on the calling thread, having used
// rendering helpers and writing threads while it ran if the machine has more than one core.
#pragma once

// argv[0] is the caller's program name; returns the tool's exit code (0 on success).
int cubeshift(int argc, char** argv);

// Threads a run may use: 0 (the default) uses as many as the machine has (up to 16), 1 keeps every
// step on the calling thread. The output files and console text are the same either way.
void cubeshift_set_threads(int threads);
int cubeshift_threads();
