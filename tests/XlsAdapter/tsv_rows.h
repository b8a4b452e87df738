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

}  // namespace tabulor::testing
