/*
 * Checks the core and adapter message tables and the functions that fill their placeholders, raise
 * exceptions and report error infos. Messages are looked up by number, either as an int or as a
 * CoreErr or XlsErr value. Placeholders such as {0} or {0:X} take the arguments in order and stay
 * as written when none are given. Numbers outside a table throw ERangeError. The error trace hands
 * each reported info to the OnError listener when one is set, and the info is destroyed whether or
 * not that listener throws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Core/ErrorInfo.h"
#include "Core/MessageTables.h"
#include "Core/Messages.h"
#include "PinnedSettings.h"

namespace tabulor {
namespace {

TEST(Messages, TablesHaveTheirSizes) {
    EXPECT_EQ(kCoreMessagesCount, 181);
    EXPECT_EQ(kAdapterMessagesCount, 92);
    EXPECT_EQ(std::u16string(kCoreMessages[47]), u"");  // unused number
}

TEST(Messages, FillsPlaceholders) {
    const PinnedProcessSettings us("en_US");
    struct Case {
        bool core;
        int number;
        std::u16string expected;
        std::vector<TFormatArg> args;
    };
    // Each case names the table, the message number and its arguments; arguments mix strings, ints
    // and doubles, and the doubles of message 5 print without a fraction (3000000.0 shows as
    // 3000000).
    const Case cases[] = {
        {true, 3, u"Invalid row index: \"0\"", {0}},
        {true, 5, u"Invalid value for parameter \"Date\": 3000000 is not on the range -657435 - 2958466",
         {u"Date", 3000000.0, -657435.0, 2958466.0}},
        {true, 10, u"Formula too long: \"x\"", {u"x"}},
        {true, 18, u"Formula must start with \"=\" or \"=\": \"f\"", {u"f"}},
        {true, 52, u"\"Workbook\" parameter cannot be null for this method.", {1}},
        {true, 88, u"End of stream reached with 12 bytes left to read", {12}},
        {true, 92, u"Invalid error code: \"#BAD\".", {u"#BAD"}},
        {true, 149,
         u"Cannot read property \"TExcelColor.RGB\". The class contains a color of type \"Indexed\" and the property "
         u"\"TExcelColor.RGB\" is only valid when ColorType is of kind \"RGB\".",
         {u"TExcelColor.RGB", u"Indexed", u"RGB"}},
        {true, 176, u"Can't seek in a compression stream.", {1}},
        {false, 3, u"Record with ID 0x809 is invalid", {0x809}},
        {false, 8, u"Formula at Row 3, column 4  is not supported. Token Id: 0x03", {3, 4}},
        {false, 13, u"End of stream reached with 4 bytes left to read", {4}},
        {false, 34, u"Sheet number \"7\" invalid. Must be between 0 and 2", {7, 0, 2}},
        {false, 60,
         u"The string \"abc\" is longer than the maximum allowed by Excel (255 characters)", {u"abc", 255}},
        {false, 59, u"The Pocket Excel file (pxl) is not in a format that can be read. Unknown token: \"0x1F\"", {0x1F}},
        {false, 85, u"The file \"book.xlsx\" doesn't contain the part \"/xl/styles.xml\".",
         {"book.xlsx", u"/xl/styles.xml"}},
    };
    for (const auto& c : cases) {
        // The streamed label names the table and number, since the loop alone would not say which
        // row failed.
        const auto text = c.core ? FormatCoreMessage(c.number, c.args) : FormatAdapterMessage(c.number, c.args);
        EXPECT_EQ(text, c.expected) << (c.core ? "core " : "reader ") << c.number;
    }
}

// What a user reads: no message of the reading road names the workbook library, and no
// message ends in a quote that closes nothing.
TEST(Messages, ReadableTexts) {
    // Only the listed numbers are checked for the library name; the quote check below covers every
    // entry of both tables.
    const int coreOnReadingRoad[] = {0, 1, 2, 3, 4, 5, 6, 9, 23, 25, 88, 141, 142, 143, 144, 145, 146, 149, 151,
                                     167, 168, 169, 170, 171, 172, 173, 174, 175, 176};
    const int readerOnReadingRoad[] = {0,  1,  2,  4,  5,  7,  8,  12, 13, 14, 15, 16, 29, 31, 34, 35, 37, 38, 40, 47,
                                       49, 50, 52, 53, 54, 58, 59, 60, 63, 65, 72, 78, 79, 81, 82, 83, 85, 87};
    auto readable = [](const std::u16string& text) {
        return text.find(u"VevaRuz") == std::u16string::npos;
    };
    for (int n : coreOnReadingRoad) EXPECT_TRUE(readable(kCoreMessages[n])) << "core " << n;
    for (int n : readerOnReadingRoad) EXPECT_TRUE(readable(kAdapterMessages[n])) << "reader " << n;
    // Takes the text by value so trimming leaves the table alone; trailing spaces and periods go
    // first, then a final single quote always counts as stray and a final double quote only when
    // the text holds an odd number of them, so "Formula too long: "{0}"" with two quotes passes.
    auto strayQuoteAtEnd = [](std::u16string text) {
        while (!text.empty() && (text.back() == u' ' || text.back() == u'.')) text.pop_back();
        // An empty entry, such as the unused 47, or one made only of spaces and periods has no
        // quote to check.
        if (text.empty()) return false;
        if (text.back() == u'\'') return true;
        return text.back() == u'"' && std::count(text.begin(), text.end(), u'"') % 2 == 1;
    };
    for (int n = 0; n < kCoreMessagesCount; ++n) EXPECT_FALSE(strayQuoteAtEnd(kCoreMessages[n])) << "core " << n;
    for (int n = 0; n < kAdapterMessagesCount; ++n) EXPECT_FALSE(strayQuoteAtEnd(kAdapterMessages[n])) << "reader " << n;

    EXPECT_EQ(FormatAdapterMessage(XlsErr::UnsupportedFileFormat),
              u"The file is not a workbook of a supported kind (.xls of Excel 5 or newer, .xlsx, .xlsm or Pocket Excel .pxl).");
    EXPECT_EQ(FormatAdapterMessage(XlsErr::UnsupportedEncryption), u"This encryption method is not currently supported.");
    EXPECT_EQ(FormatAdapterMessage(XlsErr::InternalError), u"Internal error.");
    EXPECT_EQ(FormatCoreMessage(CoreErr::InternalError), u"Internal error.");
}

TEST(Messages, NoArgumentsLeaveThePlaceholders) {
    // Without arguments the template comes back unchanged, format specifier included.
    EXPECT_EQ(FormatCoreMessage(CoreErr::InvalidRowIndex), u"Invalid row index: \"{0}\"");
    EXPECT_EQ(FormatAdapterMessage(XlsErr::InvalidRecordId), u"Record with ID 0x{0:X} is invalid");
}

TEST(Messages, RaiseCarriesClassAndNumberForEveryEntry) {
    // Every number is raised with more arguments than any template uses; the caught message must
    // equal FormatCoreMessage with the same arguments and keep no {0}.
    for (int n = 0; n < kCoreMessagesCount; ++n) {
        try {
            RaiseCoreError(n, u"a", 1, 2, 3, 4);
        } catch (const EVevaRuzCoreException& e) {
            EXPECT_EQ(e.ErrorCode, n);
            EXPECT_EQ(e.Message(), FormatCoreMessage(n, u"a", 1, 2, 3, 4));
            EXPECT_EQ(e.Message().find(u"{0}"), std::u16string::npos) << n;
        }
    }
    for (int n = 0; n < kAdapterMessagesCount; ++n) {
        try {
            // Adapter messages get a string and three ints; only {1} is checked as filled.
            RaiseAdapterError(n, u"a", 1, 2, 3);
        } catch (const EVevaRuzXlsAdapterException& e) {
            EXPECT_EQ(e.ErrorCode, n);
            EXPECT_EQ(e.Message().find(u"{1}"), std::u16string::npos) << n;
        }
    }
}

TEST(Messages, TypedRaisers) {
    try {
        RaiseAdapterError(XlsErr::ExcelInvalid);
        FAIL();
    } catch (const EVevaRuzXlsAdapterException& e) {
        // XlsErr::ExcelInvalid is number 4 of the adapter table, and what() returns the same text
        // as a narrow string.
        EXPECT_EQ(e.ErrorCode, 4);
        EXPECT_EQ(e.Message(), u"Error reading Excel records. File invalid");
        EXPECT_STREQ(e.what(), "Error reading Excel records. File invalid");
    }
    try {
        RaiseCoreError(CoreErr::SheetDoesNotExist, u"Data");
        FAIL();
    } catch (const EVevaRuzException& e) {  // the common base catches both kinds
        // The cast shows the thrown object is of the core class, not only of the common base.
        auto* core = dynamic_cast<const EVevaRuzCoreException*>(&e);
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(core->ErrorCode, 9);
    }
    // A table's size is its first invalid number: 181 is one past the last core message, and
    // raising adapter number 92 throws ERangeError instead of the adapter exception.
    EXPECT_THROW(FormatCoreMessage(181, {}), ERangeError);
    EXPECT_THROW(FormatAdapterMessage(-1, {}), ERangeError);
    EXPECT_THROW(RaiseAdapterError(92), ERangeError);
}

TEST(Messages, WordsAndParameterNames) {
    // Out-of-range numbers differ by table: GetCoreWord throws, while GetAdapterParamName returns
    // an empty string for 25 and for -1.
    EXPECT_EQ(GetCoreWord(2), u"AM");
    EXPECT_EQ(GetCoreWord(3), u"PM");
    EXPECT_THROW(GetCoreWord(4), ERangeError);
    EXPECT_EQ(GetAdapterParamName(0), u"ActiveSheet");
    EXPECT_EQ(GetAdapterParamName(16), u"ConditionalFormatIndex");
    EXPECT_EQ(GetAdapterParamName(24), u"FirstSheetVisible");
    EXPECT_EQ(GetAdapterParamName(25), u"");
    EXPECT_EQ(GetAdapterParamName(-1), u"");
}

// Counts destructions so the tests can see that the trace frees what it is given.
struct CountedInfo : TVevaRuzErrorInfo {
    // Passes kind 7 and message "m" to the base; freed points at the test's counter, which must
    // outlive the info.
    explicit CountedInfo(int* freed) : TVevaRuzErrorInfo(7, u"m"), freed_(freed) {}
    ~CountedInfo() override { ++*freed_; }
    int* freed_;
};

TEST(ErrorInfo, TraceFreesTheInfoInEveryCase) {
    int freed = 0;
    // The first report goes out with no listener set, and the info is still destroyed, raising
    // freed to 1.
    ASSERT_FALSE(VevaRuzTrace::HasListener());
    VevaRuzTrace::ReportError(std::make_unique<CountedInfo>(&freed));
    EXPECT_EQ(freed, 1);

    int seenKind = 0;
    VevaRuzTrace::OnError = [&](const TVevaRuzErrorInfo& info) { seenKind = info.ErrorKind; };
    EXPECT_TRUE(VevaRuzTrace::HasListener());
    // The listener sees the ErrorKind that the info's class sets, 259 for this class.
    VevaRuzTrace::ReportError(std::make_unique<TXlsxMissingPartError>(u"m", u"f", u"p"));
    EXPECT_EQ(seenKind, 259);

    VevaRuzTrace::OnError = [](const TVevaRuzErrorInfo&) { throw std::runtime_error("handler"); };
    // The exception a listener throws passes out of ReportError, yet the info is freed, raising
    // freed to 2.
    EXPECT_THROW(VevaRuzTrace::ReportError(std::make_unique<CountedInfo>(&freed)), std::runtime_error);
    EXPECT_EQ(freed, 2);
    // Clearing OnError restores the no-listener state that the first assertion of this test
    // expects.
    VevaRuzTrace::OnError = nullptr;
}

}  // namespace
}  // namespace tabulor
