// Locale tags and the LCID table: every identifier of the table, checked against ICU's own
// identifier map and rendered at least once.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unicode/uloc.h>

#include "Core/LcidTable.h"
#include "Core/NumFmtLocale.h"
#include "Core/ProcessSettingsSource.h"
#include "numfmt_test_util.h"
#include "platform/RegionalSettings.h"

namespace tabulor {
namespace {

using numfmt_test::FormatNumber;
using numfmt_test::U16;
using numfmt_test::U8;

// The language subtag; the published list names two languages by codes that ICU folds into
// their macrolanguage.
std::string Language(const std::string& name) {
  std::string lang = name.substr(0, name.find_first_of("-_"));
  if (lang == "quz") return "qu";
  if (lang == "prs") return "fa";
  return lang;
}

TEST(NumFmtLocale, TableAgreesWithIcuIdentifiers) {
  ASSERT_GE(LcidTable().size(), 193u);
  int checked = 0;
  for (size_t i = 0; i < LcidTable().size(); ++i) {
    const TLcidEntry& e = LcidTable()[i];
    if (i > 0) {
      EXPECT_LT(LcidTable()[i - 1].Lcid, e.Lcid) << "table must stay sorted";
    }
    EXPECT_EQ(LocaleNameForLcid(e.Lcid), e.Name);
    char icu[ULOC_FULLNAME_CAPACITY];
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = uloc_getLocaleForLCID(e.Lcid, icu, sizeof icu, &err);
    if (U_FAILURE(err) || len <= 0) continue;
    ++checked;
    EXPECT_EQ(Language(e.Name), Language(icu)) << std::hex << e.Lcid << " " << e.Name << " ICU " << icu;
  }
  EXPECT_GT(checked, 150);
  EXPECT_EQ(LocaleNameForLcid(0x0407), std::string("de-DE"));
  EXPECT_EQ(LocaleNameForLcid(0x540A), std::string("es-US"));
  EXPECT_EQ(LocaleNameForLcid(0x0000), nullptr);
  EXPECT_EQ(LocaleNameForLcid(0xF800), nullptr);
}

// Every identifier of the table renders month and day names: ICU's names of that locale
// (through the regional settings provider), or the current ones when ICU has no data of it.
TEST(NumFmtLocale, EveryTableLocaleRenders) {
  int withData = 0;
  for (const TLcidEntry& e : LcidTable()) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%X", e.Lcid);
    const std::string format = std::string("[$-") + tag + "]mmmm dddd";
    TLocaleTag parsed;
    ASSERT_TRUE(ReadLocaleTag(U16(format), 0, parsed));
    ASSERT_TRUE(parsed.HasLocale);
    ASSERT_EQ(parsed.Lcid, e.Lcid);
    TFormatSettings s = numfmt_test::UsSettings();
    std::string expected = "January Friday";
    if (ApplyLocaleTag(parsed, s)) {
      ++withData;
      std::string name(e.Name);
      name = name.substr(0, name.find('_'));
      char id[ULOC_FULLNAME_CAPACITY];
      UErrorCode err = U_ZERO_ERROR;
      uloc_forLanguageTag(name.c_str(), id, sizeof id, nullptr, &err);
      RegionalSettings r = RegionalSettingsForLocale(id);
      expected = r.LongMonthNames[0] + " " + r.LongDayNames[5];
    }
    EXPECT_EQ(FormatNumber(44197, format), expected) << format << " " << e.Name;
  }
  EXPECT_GT(withData, 150);
}

TEST(NumFmtLocale, TagsKeepSeparatorsAndShowCurrency) {
  EXPECT_EQ(FormatNumber(44197, "[$-407]dd/mm/yyyy"), "01/01/2021");
  EXPECT_EQ(FormatNumber(1234.5, "[$-407]#,##0.00"), "1,234.50");
  EXPECT_EQ(FormatNumber(5, "[$EUR-407]0.00"), "EUR5.00");
  EXPECT_EQ(FormatNumber(5, "0.00 [$EUR]"), "5.00 EUR");
  EXPECT_EQ(FormatNumber(44197, "[$\"q-409]mmm"), "\"qJan");
  EXPECT_EQ(FormatNumber(44197.75, "[$-411]h:mm AM/PM"), "6:00 PM");
  // Only the last four characters are the identifier; a non-hex one leaves the settings alone.
  EXPECT_EQ(FormatNumber(44197, "[$-1000407]mmmm"), "Januar");
  EXPECT_EQ(FormatNumber(44197, "[$-40g]mmmm"), "January");
  // A tag without "]" at the end shows its text and ends the section.
  EXPECT_EQ(FormatNumber(5, "0 [$abc"), "5 abc");
}

}  // namespace
}  // namespace tabulor
