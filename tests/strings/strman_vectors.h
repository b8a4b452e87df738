#pragma once
// Reads the committed differential vectors of the byte-string tests (tab-separated, hex fields,
// "." for the empty string).

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace strman_test {

inline std::string Unhex(const std::string& h)
{
    if (h == ".")
        return {};
    std::string r;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        r.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return r;
}

inline std::vector<std::string> SplitOn(const std::string& line, char sep)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find(sep, start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return f;
        start = tab + 1;
    }
}

// All lines of a fixture, each split at tabs.
inline std::vector<std::vector<std::string>> ReadVectors(const std::string& name)
{
    std::ifstream in(std::string(TABULOR_FIXTURES) + "/strman/" + name);
    if (!in)
        throw std::runtime_error("missing fixture " + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            rows.push_back(SplitOn(line, '\t'));
    return rows;
}

}  // namespace strman_test
