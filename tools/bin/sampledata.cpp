// Writes the sample data set into the directory named on the command line.
#include "tools/sampledata.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    return SampleData_Write(argv[1]) ? 0 : 1;
}
