// Runs xlsprobe.py, the other programs' side of the workbook tests (xlwt
// writes, xlrd and olefile read), and splits what it prints.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef XLSPROBE_SCRIPT
#error "XLSPROBE_SCRIPT names xlsprobe.py"
#endif

namespace xlsprobe {

struct Result {
    int status = -1;
    std::string out;  // UTF-8
};

// Arguments are test paths and numbers: no quote characters in them.
inline Result run(const std::string& args) {
    Result r;
    const std::string command = "/usr/bin/python3 '" XLSPROBE_SCRIPT "' " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

struct Sheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};

inline std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The sheets as xlrd reads them (UTF-8); fails the test when it cannot.
inline std::vector<Sheet> readWithXlrd(const std::string& path) {
    const Result r = run("read '" + path + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<Sheet> sheets;
    size_t at = 0;
    while (at < r.out.size()) {
        size_t end = r.out.find('\n', at);
        if (end == std::string::npos)
            end = r.out.size();
        const std::string line = r.out.substr(at, end - at);
        at = end + 1;
        std::vector<std::string> cells;
        for (size_t from = 0;;) {
            const size_t tab = line.find('\t', from);
            cells.push_back(unescape(line.substr(from, tab - from)));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        if (cells.size() == 2 && cells[0] == "sheet" && line.rfind("sheet\t", 0) == 0)
            sheets.push_back({cells[1], {}});
        else if (!sheets.empty())
            sheets.back().rows.push_back(cells);
    }
    return sheets;
}

}  // namespace xlsprobe
