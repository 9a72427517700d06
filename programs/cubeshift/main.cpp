#include "engine/cubeshift/cubeshift.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    // CUBESHIFT_THREADS=1 keeps everything on one thread (benchmarks compare the two).
    if (const char* threads = std::getenv("CUBESHIFT_THREADS")) cubeshift_set_threads(std::atoi(threads));
    return cubeshift(argc, argv);
}
