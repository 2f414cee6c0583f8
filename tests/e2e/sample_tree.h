// The sample data set for the end-to-end tests: the build writes it once
// into the build directory; each test's tree gets a data directory of links
// to its files, with the files a test replaces written there instead.
#pragma once

#include "tools/temptree.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>

inline void SampleData_Link(const TempTree &tree, const std::map<std::string, std::string> &replaced = {})
{
    tree.remove("data");
    tree.mkdir("data");
    DIR *dir = opendir(TARMISOL_SAMPLE_DIR);
    ASSERT_NE(dir, nullptr);
    for (dirent *e = readdir(dir); e != nullptr; e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || replaced.count(name) != 0) continue;
        ASSERT_EQ(symlink((std::string(TARMISOL_SAMPLE_DIR) + "/" + name).c_str(), tree.path("data/" + name).c_str()), 0);
    }
    closedir(dir);
    for (const auto &[name, text] : replaced) tree.write("data/" + name, text);
}
