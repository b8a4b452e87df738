// Display texts follow the regional settings in force, also for the number formats a workbook
// compiled before the settings changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/FormatSettings.h"
#include "Core/NumFmtCache.h"
#include "Core/PinnedSettings.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"

using namespace tabulor;

namespace {

std::string Fixture(const std::string& name) { return std::string(TABULOR_FIXTURES) + "/" + name; }

TFormatSettings SettingsOf(const char* locale) { return FormatSettingsFromRegional(RegionalSettingsForLocale(locale)); }

// Cells whose texts depend on the settings: a decimal separator, grouping, the regional
// built-in date formats 14 and 22 (day first in German, with its date separator). Values as
// python3-xlrd reads them; texts worked out by hand.
struct TShown {
    const char* file;
    const char* sheet;
    int row, col;
    const char* us;
    const char* german;
};
const TShown kShown[] = {
    {"xls/formats_lo.xls", "Numbers", 2, 1, "1234.5", "1234,5"},              // General, 1234.5
    {"xls/formats_lo.xls", "Numbers", 3, 1, "1234.57", "1234,57"},            // 0.00, 1234.5678
    {"xls/formats_lo.xls", "Numbers", 5, 1, "-1,234.50", "-1.234,50"},        // #,##0.00, -1234.5
    {"corpus/sheetjs/formula_stress_test.xls", "Date", 2, 2, "06/09/2013", "09.06.2013"},  // 14, 41434
    {"corpus/sheetjs/formula_stress_test.xls", "Date", 6, 2, "04/30/2013 14:04", "30.04.2013 14:04"},  // 22, 41394.58679: minutes cut
};

std::string Shown(TXlsFile& file, const TShown& c) {
    file.SetActiveSheetByName(Utf8ToUtf16(c.sheet));
    return Utf16ToUtf8(file.GetStringFromCellNoXF(c.row, c.col).Value);
}

}  // namespace

TEST(XlsFileRegional, ChangingTheProcessSettingsInPlaceReachesFormatsCompiledBefore) {
    const PinnedProcessSettings us("en_US");
    // Each workbook is opened and shown once under the US settings, so that every format it
    // uses is compiled (and cached) with them.
    std::vector<std::unique_ptr<TXlsFile>> files;
    for (const TShown& c : kShown) {
        files.push_back(std::make_unique<TXlsFile>());
        files.back()->Open(Fixture(c.file));
        EXPECT_EQ(Shown(*files.back(), c), c.us) << c.file << " " << c.sheet << " R" << c.row << "C" << c.col;
    }
    const TFormatSettings* live = &ProcessFormatSettings();

    SetProcessFormatSettings(SettingsOf("de_DE"));
    ASSERT_EQ(&ProcessFormatSettings(), live);  // the same record, changed in place
    for (std::size_t i = 0; i < std::size(kShown); ++i)
        EXPECT_EQ(Shown(*files[i], kShown[i]), kShown[i].german) << kShown[i].file << " R" << kShown[i].row;

    // One field alone changes too.
    TFormatSettings semicolon = ProcessFormatSettings();
    semicolon.DecimalSeparator = u';';
    SetProcessFormatSettings(semicolon);
    EXPECT_EQ(Shown(*files[1], kShown[1]), "1234;57");

    SetProcessFormatSettings(SettingsOf("en_US"));
    for (std::size_t i = 0; i < std::size(kShown); ++i)
        EXPECT_EQ(Shown(*files[i], kShown[i]), kShown[i].us) << kShown[i].file << " R" << kShown[i].row;
}

TEST(XlsFileRegional, SettingsPinnedForAThreadAndReleasedAgain) {
    const PinnedProcessSettings us("en_US");
    TXlsFile file;
    file.Open(Fixture(kShown[2].file));
    EXPECT_EQ(Shown(file, kShown[2]), kShown[2].us);
    {
        // Two pinned instances one after the other, likely at the same address: the second must
        // not be taken for the first.
        const TVevaRuzFormatSettings german(SettingsOf("de_DE"));
        TVevaRuzFormatSettings::SetThreadOverride(&german);
        EXPECT_EQ(Shown(file, kShown[2]), kShown[2].german);
        TVevaRuzFormatSettings::SetThreadOverride(nullptr);
    }
    {
        TFormatSettings swiss = SettingsOf("en_US");
        swiss.ThousandSeparator = u'\'';
        const TVevaRuzFormatSettings pinned(swiss);
        TVevaRuzFormatSettings::SetThreadOverride(&pinned);
        EXPECT_EQ(Shown(file, kShown[2]), "-1'234.50");
        TVevaRuzFormatSettings::SetThreadOverride(nullptr);
    }
    EXPECT_EQ(Shown(file, kShown[2]), kShown[2].us);
}

TEST(XlsFileRegional, TheCacheKeepsItsEntriesWhileTheContentStaysTheSame) {
    TNumberFormatCache cache;
    const TVevaRuzFormatSettings a(SettingsOf("en_US"));
    const TVevaRuzFormatSettings b(SettingsOf("en_US"));
    const TVevaRuzFormatSettings german(SettingsOf("de_DE"));
    auto first = cache.Get(u"0.00", a);
    // Another instance of the same content finds what the first compiled.
    EXPECT_EQ(cache.Get(u"0.00", b).get(), first.get());
    auto other = cache.Get(u"0.00", german);
    EXPECT_NE(other.get(), first.get());
    EXPECT_EQ(cache.Size(), 1u);
    TNumFmtOutput out;
    other->RenderNumber(2.5, false, nullptr, out);
    EXPECT_EQ(Utf16ToUtf8(out.Text), "2,50");
}
