// Date-times to text and back with the process regional settings.

#include "strings/StrMan.h"

#include "Core/DateTimeParser.h"
#include "Core/DateTimeText.h"
#include "Core/FormatSettings.h"
#include "Core/Utf.h"

#include <cmath>
#include <utility>

namespace tabulor {

namespace {

TDateTimeParts PartsOf(double value)
{
    TDateTimeParts parts;
    if (!DecodeDateTime(value, parts))
        throw EConvertError(u"Invalid date-time value");
    return parts;
}

// Removes a trailing AM or PM designator (the settings' or the English one, any case) from text;
// +1 for PM, -1 for AM, 0 for none.
int TakeDesignator(std::u16string& text, const TFormatSettings& st)
{
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    const std::pair<std::u16string_view, int> words[] = {
        {st.TimePMString, 1}, {u"PM", 1}, {st.TimeAMString, -1}, {u"AM", -1}};
    for (const auto& [word, sign] : words) {
        if (word.empty() || word.size() >= text.size())
            continue;
        const std::size_t at = text.size() - word.size();
        bool same = true;
        for (std::size_t k = 0; k < word.size(); ++k)
            same = same && upper(text[at + k]) == upper(word[k]);
        const char16_t before = text[at - 1];
        if (same && (before == u' ' || (before >= u'0' && before <= u'9'))) {
            text.resize(at);
            return sign;
        }
    }
    return 0;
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
    const TFormatSettings& st = ProcessFormatSettings();
    const TDateTimeParts parts = PartsOf(Value);
    std::u16string text = FormatDateTimePattern(st.ShortDateFormat, parts, st);
    if (parts.Hour != 0 || parts.Minute != 0 || parts.Second != 0 || parts.Millisecond != 0)
        text += u' ' + FormatDateTimePattern(st.LongTimeFormat, parts, st);
    return Utf16ToUtf8(text);
}

double TStringManager::ToDate(std::string_view s) const
{
    const TFormatSettings& st = ProcessFormatSettings();
    std::u16string text = Utf8ToUtf16(s);
    while (!text.empty() && text.back() <= u' ')
        text.pop_back();
    const int designator = TakeDesignator(text, st);
    // A time alone is a time of day, not of today; blanks around the text do not count.
    double value = 0;
    bool ok = TryParseDateTime(text, st, kDateTimeTrimLeading | kDateTimeTrimTrailing | kDateTimeNoCurrentDate, value);
    if (ok && designator != 0) {
        // A 12-hour clock: hours 1 to 12, 12 AM being midnight and 12 PM noon.
        const double fraction = std::fabs(value - std::trunc(value));
        const int hour = static_cast<int>(std::floor(fraction * 24 + 1e-9));
        ok = hour >= 1 && hour <= 12;
        const double half = value < 0 ? -0.5 : 0.5;
        if (designator > 0 && hour < 12)
            value += half;
        else if (designator < 0 && hour == 12)
            value -= half;
    }
    if (!ok)
        throw EConvertError(Utf8ToUtf16("'" + std::string(s) + "' is not a valid date and time"));
    return value;
}

}  // namespace tabulor
