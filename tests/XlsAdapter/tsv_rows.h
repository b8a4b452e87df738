#pragma once
// Reads the tab-separated expected tables that the fixture scripts write.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tabulor::testing {

// The lines of a tab-separated table, split at tabs; empty lines are left out.
inline std::vector<std::vector<std::string>> ReadTsvRows(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string f;
    while (std::getline(ss, f, '\t')) fields.push_back(f);
    if (!fields.empty()) rows.push_back(std::move(fields));
  }
  return rows;
}

// A field of those tables with its escapes undone: \t, \n and \r stand for the control characters,
// a backslash before any other character for that character.
inline std::string UnescapeTsvField(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

}  // namespace tabulor::testing
