/*
 * Passes the command line to tilemill_main and returns its result as the exit code.
 */
#include "tilemill/run.h"

int main(int argc, char** argv)
{
    return tilemill_main(argc, argv);
}
