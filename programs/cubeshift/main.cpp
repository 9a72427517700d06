#include "engine/cubeshift/cubeshift.h"
#include "engine/interrupt.h"
#include "engine/pagestore/memdiag.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    install_interrupt_cleanup();
    // CUBESHIFT_THREADS=1 keeps everything on one thread (benchmarks compare the two).
    if (const char* threads = std::getenv("CUBESHIFT_THREADS")) cubeshift_set_threads(std::atoi(threads));
    int code = cubeshift(argc, argv);
    pagestore_report_if_asked();
    return code;
}
