// Date-times to text and back with the process regional settings.

#include "strings/StrMan.h"

#include "Core/DateTimeParser.h"
#include "Core/DateTimeText.h"
#include "Core/FormatSettings.h"
#include "Core/NumFmtDates.h"
#include "Core/Utf.h"

namespace tabulor {

namespace {

TDateTimeParts PartsOf(double value)
{
    TDateTimeParts parts;
    if (!DecodeDateTime(value, parts))
        throw EConvertError(u"Invalid date-time value");
    return parts;
}

}  // namespace

std::string TStringManager::StrDate(double Value, std::string_view aFormat) const
{
    const TFormatSettings& st = ProcessFormatSettings();
    const TDateTimeParts parts = PartsOf(Value);
    const std::u16string format = aFormat.empty() ? st.ShortDateFormat : Utf8ToUtf16(aFormat);
    return Utf16ToUtf8(FormatDateTimePattern(format, parts, st));
}

std::string TStringManager::StrDateTime(double Value, std::string_view aFormat) const
{
    if (!aFormat.empty())
        return StrDate(Value, aFormat);
    // The short date, then the long time unless it is midnight.
    return Utf16ToUtf8(FormatDateTimePattern(u"c", PartsOf(Value), ProcessFormatSettings()));
}

double TStringManager::ToDate(std::string_view s) const
{
    // A time alone is a time of day, not of today; blanks around the text do not count.
    double value = 0;
    if (!TryParseDateTime(Utf8ToUtf16(s), ProcessFormatSettings(),
                          kDateTimeTrimLeading | kDateTimeTrimTrailing | kDateTimeNoCurrentDate, value))
        throw EConvertError(Utf8ToUtf16("'" + std::string(s) + "' is not a valid date and time"));
    return value;
}

}  // namespace tabulor
