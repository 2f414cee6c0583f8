// A throw-away directory tree for tests that touch the file system:
//   <root>/home   HOME points here; the personal directory is
//                 home/.config/tarmisol
//   <root>/work   the working directory, holding data/ (the default data
//                 directory "./data")
// The constructor changes into work/; the destructor restores the working
// directory and HOME and removes the tree.
#pragma once

#include "tools/bytes.h"

#include <string>

struct TempTree {
    std::string root;
    std::string home;       // absolute
    std::string work;       // absolute
    std::string personal;   // absolute: home/.config/tarmisol

    TempTree();
    ~TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;

    // Paths are taken relative to work/ unless they start with '/'.
    // Missing parent directories are created.
    std::string path(const std::string &relative) const;
    void write(const std::string &relative, const Bytes &bytes) const;
    void write(const std::string &relative, const std::string &text) const;
    void mkdir(const std::string &relative) const;
    void remove(const std::string &relative) const;   // file or whole directory
    bool exists(const std::string &relative) const;
    Bytes read(const std::string &relative) const;

private:
    std::string savedCwd;
    std::string savedHome;
    bool hadHome = false;
};
