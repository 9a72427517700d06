#include "engine/cubeshift/cubeshift.h"

#include <cstdio>

int cubeshift(int, char**)
{
    // The projection conversion is not part of this build yet; report failure honestly.
    std::printf("ERROR: sphere to cube conversion is not available in this build\n");
    return 1;
}
