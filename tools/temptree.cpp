/*
 * Gives a test its own directories under /tmp by moving HOME and the working directory there for
 * the object's lifetime. Both belong to the whole process, so trees may be nested but must end in
 * reverse order. A failure to create or enter the tree aborts, since the test would otherwise run
 * in the real directories.
 */
#include "tools/temptree.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

static int TempTree_RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

static void TempTree_RemoveAll(const std::string &path)
{
    // FTW_DEPTH visits a directory after its contents, since only an empty one can be removed.
    // FTW_PHYS keeps the walk from following symbolic links.
    nftw(path.c_str(), TempTree_RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

static void TempTree_MakeDirs(const std::string &path)
{
    for (size_t i = 1; i <= path.size(); i++) {
        // Creates each prefix in turn: /a/b makes /a, then /a/b. Results are ignored, so existing
        // directories do no harm.
        if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
    }
}

TempTree::TempTree()
{
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) != nullptr) savedCwd = cwd;
    const char *h = getenv("HOME");
    hadHome = h != nullptr;
    if (hadHome) savedHome = h;

    char pattern[] = "/tmp/tarmisol-test-XXXXXX";
    const char *made = mkdtemp(pattern);
    if (made == nullptr) abort();
    root = made;
    home = root + "/home";
    work = root + "/work";
    personal = home + "/.config/tarmisol";
    TempTree_MakeDirs(personal);
    TempTree_MakeDirs(work + "/data");
    setenv("HOME", home.c_str(), 1);
    if (chdir(work.c_str()) != 0) abort();
}

TempTree::~TempTree()
{
    // Leaves the tree before it is removed.
    if (!savedCwd.empty() && chdir(savedCwd.c_str()) != 0) {}
    if (hadHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
    TempTree_RemoveAll(root);
}

std::string TempTree::path(const std::string &relative) const
{
    return !relative.empty() && relative[0] == '/' ? relative : work + "/" + relative;
}

void TempTree::write(const std::string &relative, const Bytes &bytes) const
{
    std::string p = path(relative);
    // path() gives an absolute path, so a slash is always found.
    size_t slash = p.rfind('/');
    TempTree_MakeDirs(p.substr(0, slash));
    FILE *f = fopen(p.c_str(), "wb");
    if (f == nullptr) abort();
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
}

void TempTree::write(const std::string &relative, const std::string &text) const
{
    write(relative, Bytes_Of(text));
}

void TempTree::mkdir(const std::string &relative) const
{
    TempTree_MakeDirs(path(relative));
}

void TempTree::remove(const std::string &relative) const
{
    TempTree_RemoveAll(path(relative));
}

bool TempTree::exists(const std::string &relative) const
{
    struct stat st;
    return stat(path(relative).c_str(), &st) == 0;
}

Bytes TempTree::read(const std::string &relative) const
{
    Bytes out;
    FILE *f = fopen(path(relative).c_str(), "rb");
    // A missing file reads as empty; exists() tells the two apart.
    if (f == nullptr) return out;
    int c;
    while ((c = fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return out;
}
