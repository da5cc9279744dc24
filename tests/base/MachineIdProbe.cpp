// Prints this machine's identifier, so a test can compare it across processes.
#include "base/BtkMachineId.h"

#include <cstdio>

int main()
{
    printf("%u\n", Btk::machineId());
    return 0;
}
