// Data files the benchmarks write for themselves, in a throw-away directory:
// the benchmark programs link the product only, not the test fixtures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes &b, uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); }
inline void Put32(Bytes &b, uint32_t v) { for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i))); }
inline void PutBE32(Bytes &b, uint32_t v) { for (int i = 3; i >= 0; i--) b.push_back(static_cast<uint8_t>(v >> (8 * i))); }

inline void WriteFile(const std::string &path, const Bytes &b)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
}

// A directory holding "data/", made HOME; removed with everything in it.
struct TempDir {
    std::string dir;
    explicit TempDir(const char *prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        dir = mkdtemp(pattern.data());
        mkdir((dir + "/data").c_str(), 0700);
        setenv("HOME", dir.c_str(), 1);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// "ICON.ICN" with 16 tiles and "ICON.MAP" of 11 groups of 17 entries, each
// entry the value `entry` gives for its position.
inline void WriteTileSet(const std::string &dataDir, uint16_t (*entry)(int position))
{
    Bytes sset;
    Put16(sset, 0);
    Put32(sset, 16 * 128);
    Put16(sset, 0);
    for (int i = 0; i < 16 * 128; i++) sset.push_back(static_cast<uint8_t>(i * 37));
    Bytes rtbl(16, 0), rpal(16);
    for (int i = 0; i < 16; i++) rpal[i] = static_cast<uint8_t>(0x90 + i);
    Bytes form = {'I', 'C', 'O', 'N'};
    auto chunk = [&form](const char *tag, const Bytes &b) {
        form.insert(form.end(), tag, tag + 4);
        PutBE32(form, static_cast<uint32_t>(b.size()));
        form.insert(form.end(), b.begin(), b.end());
    };
    chunk("SINF", Bytes{2, 2, 0, 0});
    chunk("SSET", sset);
    chunk("RTBL", rtbl);
    chunk("RPAL", rpal);
    Bytes file = {'F', 'O', 'R', 'M'};
    PutBE32(file, static_cast<uint32_t>(form.size()));
    file.insert(file.end(), form.begin(), form.end());
    Bytes map;
    for (int g = 0; g < 11; g++) Put16(map, static_cast<uint16_t>(11 + 17 * g));
    for (int i = 0; i < 11 * 17; i++) Put16(map, entry(i));
    WriteFile(dataDir + "/ICON.ICN", file);
    WriteFile(dataDir + "/ICON.MAP", map);
}

}  // namespace bench
