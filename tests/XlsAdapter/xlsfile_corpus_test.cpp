#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "XlsAdapter/XlsFile.h"

using namespace tabulor;

namespace {

std::vector<std::string> CorpusXlsFiles() {
    std::vector<std::string> files;
    const std::filesystem::path root(TABULOR_CORPUS);
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".xls") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Reads every display text of every loaded sheet.
std::size_t ReadAllTexts(TXlsFile& file) {
    std::size_t chars = 0;
    for (std::int32_t s = 1; s <= file.GetSheetListCount() && s <= file.SheetCount(); ++s) {
        file.SetActiveSheet(s);
        const std::int32_t rows = file.GetRowCount(), cols = file.GetColCountOfSheet(s);
        for (std::int32_t r = 1; r <= rows; ++r)
            for (std::int32_t c = 1; c <= cols; ++c) chars += file.GetStringFromCellNoXF(r, c).Value.size();
    }
    return chars;
}

}  // namespace

TEST(XlsFileCorpus, EveryWorkbookOpensOrFailsWithANumberedError) {
    const auto files = CorpusXlsFiles();
    ASSERT_FALSE(files.empty()) << "no workbooks at " << TABULOR_CORPUS;
    int opened = 0;
    for (const auto& path : files) {
        const std::string name = std::filesystem::path(path).filename().string();
        int error = -1;
        try {
            TXlsFile file;
            file.Open(path);
            ReadAllTexts(file);
            ++opened;
        } catch (const EVevaRuzXlsAdapterException& e) {
            error = e.ErrorCode;
        } catch (const EVevaRuzCoreException& e) {
            ADD_FAILURE() << name << ": core error " << e.ErrorCode << " " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << name << ": unnumbered error " << e.what();
        }
        // Passwords other than the default one: 52; the CryptoAPI form of RC4 and every
        // encrypted BIFF5 file: 54. The BIFF5 phonetic_text.xls counts the characters of its
        // double-byte texts instead of their bytes, so a run list starts inside a text and runs
        // past its record (python3-xlrd fails on the same record): 14.
        if (name == "phonetic_text.xls" && path.find("/biff5/") != std::string::npos) {
            EXPECT_EQ(error, 14) << name;
        } else if (name.rfind("password_", 0) == 0) {
            EXPECT_TRUE(error == 52 || error == 54) << name << " gave " << error;
        } else if (name == "biff4_no_format_no_window2.xls") {
            EXPECT_EQ(error, 63) << name;  // a bare BIFF4 stream, not a compound file
        } else if (error != -1) {
            ADD_FAILURE() << name << ": reader error " << error;
        }
    }
    EXPECT_GE(opened, 50);
}
