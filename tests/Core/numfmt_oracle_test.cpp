// Number formats against the texts LibreOffice shows for the same value and format, exported
// "as shown" (tests/fixtures/numfmt/make_*.py). Rows where the engine deliberately differs
// carry the engine's text and the reason in the table itself.

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <string>
#include <vector>

#include "numfmt_test_util.h"
#include "XlsAdapter/tsv_rows.h"

namespace tabulor {
namespace {

struct TRow {
  std::string Group, System, Value, Format, Expected, LibreOffice, Why;
};


std::vector<TRow> ReadTable(const char* name) {
  std::ifstream in(std::string(TABULOR_FIXTURES) + "/numfmt/" + name, std::ios::binary);
  std::vector<TRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      f.push_back(tabulor::testing::UnescapeTsvField(line.substr(start, tab - start)));
    f.push_back(tabulor::testing::UnescapeTsvField(line.substr(start)));
    if (f.size() < 7) f.resize(7);
    rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
  }
  return rows;
}

void CheckTable(const char* name, size_t minRows) {
  const std::vector<TRow> rows = ReadTable(name);
  ASSERT_GT(rows.size(), minRows) << name;
  for (const TRow& r : rows) {
    double value = 0;
    std::from_chars(r.Value.data(), r.Value.data() + r.Value.size(), value);
    EXPECT_EQ(numfmt_test::FormatNumber(value, r.Format, r.System == "1904"), r.Expected)
        << r.Group << ": value " << r.Value << " format '" << r.Format << "' (" << r.System << ")"
        << (r.Why.empty() ? "" : " differs from LibreOffice's '" + r.LibreOffice + "': " + r.Why);
  }
}

// Values and formats of chosen cases (make_numfmt_table.py).
TEST(NumFmtOracle, MatchesLibreOfficeAsShown) { CheckTable("numfmt_libreoffice.tsv", 100); }

// Every number with a custom format or General in real workbooks of the corpus
// (make_corpus_table.py).
TEST(NumFmtOracle, CorpusWorkbooksMatchLibreOffice) { CheckTable("numfmt_corpus.tsv", 1000); }

}  // namespace
}  // namespace tabulor
