// The sample data set for the end-to-end tests: the build writes it once
// into the build directory, each test links it as its tree's data directory.
#pragma once

#include "tools/temptree.h"

#include <gtest/gtest.h>
#include <unistd.h>

inline void SampleData_Link(const TempTree &tree)
{
    tree.remove("data");
    ASSERT_EQ(symlink(TARMISOL_SAMPLE_DIR, tree.path("data").c_str()), 0);
}
