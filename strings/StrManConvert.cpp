// Values to text and text to values, with the process regional settings.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include "Core/FloatCustomFormat.h"
#include "Core/FloatText.h"
#include "Core/FormatSettings.h"
#include "Core/TextConvert.h"
#include "Core/Utf.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tabulor {

namespace {

// All formatting and parsing here reads the process-wide settings at the time of each call.
const TFormatSettings& Settings() { return ProcessFormatSettings(); }

// One UTF-16 unit as UTF-8 text, used for the separators.
std::string CharText(char16_t c) { return Utf16ToUtf8(std::u16string_view(&c, 1)); }

// Positive PadLen pads on the left, negative on the right.
std::string PadValue(std::string text, int PadLen, char PadChar)
{
    if (PadLen <= -32768 || PadLen > 32767)
        RaiseStrManRangeError("pad length " + std::to_string(PadLen) + " outside -32767..32767");
    // PadLen is negated for Pad; the accepted range is symmetric, -32767 to 32767.
    return StringManager.Pad(text, -PadLen, PadChar);
}

std::string Decimal(std::uint64_t v)
{
    // 24 bytes hold the 20 digits of the largest uint64.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The signed decimal text padded to abs(PadLen).
std::string SignedPadded(bool negative, std::string digits, int PadLen, char PadChar)
{
    // For -12 with PadLen 5 and '0', the digits are padded to 4 and the sign put in front, giving
    // "-0012". Any other pad character pads the signed text as a whole.
    if (negative && PadChar == '0' && PadLen > 0 && PadLen <= 32767) {
        // A zero fill belongs to the digits: "-0012", never "00-12".
        return "-" + PadValue(std::move(digits), PadLen - 1, '0');
    }
    return PadValue((negative ? "-" : "") + digits, PadLen, PadChar);
}

// A quoted literal of the currency symbol, so that separators or digits in it are never read
// as placeholders.
std::u16string QuotedLiteral(std::u16string_view text)
{
    // Uses '"' unless the symbol contains one, then '\''. Any character equal to the chosen quote
    // is dropped from the text, so the literal cannot end early. A symbol "kr" gives "\"kr\"".
    const char16_t q = text.find(u'"') == std::u16string_view::npos ? u'"' : u'\'';
    std::u16string r(1, q);
    for (char16_t c : text)
        if (c != q)
            r.push_back(c);
    r.push_back(q);
    return r;
}

// Non-finite values and any error from the formatter give an empty string; callers then return it
// empty without padding.
std::string FormatOrEmpty(double value, std::u16string_view format)
{
    try {
        if (!std::isfinite(value))
            return {};
        return Utf16ToUtf8(FormatFloatCustom(value, format, Settings()));
    } catch (...) {
        return {};
    }
}

// value = 0.d1d2... x 10^E rounded to vals significant digits; false when that is impossible.
bool SignificantDigits(double num, int vals, TDecimalDigits& d)
{
    // Fails for non-finite values and for vals outside 1..40.
    if (!std::isfinite(num) || vals < 1 || vals > 40)
        return false;
    d = RoundToSignificant(num, vals);
    return true;
}

std::string PaddedExponent(int e, int ex)
{
    const bool negative = e < 0;
    // The magnitude is taken in long long, so abs cannot overflow for any int exponent.
    std::string digits = Decimal(static_cast<std::uint64_t>(std::abs(static_cast<long long>(e))));
    // Zero-fills until sign plus digits reach ex characters: -3 with ex 3 gives "-03". An ex of 0
    // or less adds nothing.
    if (ex > 0 && static_cast<int>(digits.size()) + (negative ? 1 : 0) < ex)
        digits.insert(0, static_cast<std::size_t>(ex - static_cast<int>(digits.size()) - (negative ? 1 : 0)), '0');
    return (negative ? "-" : "") + digits;
}

std::string EngText(double num, int vals, int ex, char expChar)
{
    TDecimalDigits d;
    if (!SignificantDigits(num, vals, d))
        return "NAN";
    if (d.IsZero())
        return "0";
    // k digits before the separator, k from 1 to 3, so that the exponent is a multiple of 3.
    const int e1 = d.Exponent - 1;
    // group is floor(e1 / 3), negative e1 included, and k runs from 1 to 3. Trace: 12345 to 3
    // digits has digits "123", Exponent 5, e1 4, group 1 and k 2, giving "12.3E3" with '.' as the
    // separator; 0.00123 has Exponent -2, e1 -3, group -1 and k 1, giving "1.23E-3". A group of 0
    // writes no exponent.
    const int group = e1 >= 0 ? e1 / 3 : -((-e1 + 2) / 3);
    const int k = e1 - 3 * group + 1;
    std::string digits = d.Digits;
    // With fewer digits than k, zeros fill the gap: 100 to one digit has digits "1", k 3, and
    // gives "100".
    if (static_cast<int>(digits.size()) < k)
        digits.append(static_cast<std::size_t>(k - static_cast<int>(digits.size())), '0');
    std::string r = d.Negative ? "-" : "";
    r += digits.substr(0, static_cast<std::size_t>(k));
    if (static_cast<int>(digits.size()) > k)
        r += CharText(Settings().DecimalSeparator) + digits.substr(static_cast<std::size_t>(k));
    if (group != 0)
        r += expChar + PaddedExponent(3 * group, ex);
    return r;
}

// Sign and digits only: "+12", "-7", "42".
bool ParseInt64(std::string_view s, std::int64_t& v)
{
    // Strips one leading '+', since from_chars accepts only '-'; a second '+' is refused. The
    // whole text must be consumed, and values beyond int64 fail.
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    if (s.empty() || s[0] == '+')
        return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The longest leading sign-and-digits part of s.
std::string_view IntPrefix(std::string_view s)
{
    // "-12a3" gives "-12"; "abc" gives an empty prefix, which ParseInt64 refuses.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    return s.substr(0, i);
}

}  // namespace

std::u16string CurrencyFormatFor(std::u16string_view symbol)
{
    return QuotedLiteral(symbol) + u"###,##0.00";
}

const std::u16string& DefaultCurrencyFormat()
{
    // Built once, on the first call, from the settings in force then; later changes to the
    // currency symbol are not seen.
    static const std::u16string format = CurrencyFormatFor(ProcessFormatSettings().CurrencyString);
    return format;
}

std::string TStringManager::StrInt(std::int64_t Value, int PadLen, char PadChar) const
{
    const bool negative = Value < 0;
    // The negation is done in unsigned arithmetic, so the int64 minimum yields its magnitude
    // without signed overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(Value) : static_cast<std::uint64_t>(Value);
    return SignedPadded(negative, Decimal(magnitude), PadLen, PadChar);
}

std::string TStringManager::StrUInt(std::uint64_t Value, int PadLen, char PadChar) const
{
    return PadValue(Decimal(Value), PadLen, PadChar);
}

std::string TStringManager::Str(double Value, int PadLen, char PadChar) const
{
    std::string text = FormatOrEmpty(Value, u"0.00###");
    return text.empty() ? text : PadValue(std::move(text), PadLen, PadChar);
}

std::string TStringManager::StrFloat(double Value, std::string_view aFormatStr, int PadLen, char PadChar) const
{
    std::string text = FormatOrEmpty(Value, Utf8ToUtf16(aFormatStr));
    return text.empty() ? text : PadValue(std::move(text), PadLen, PadChar);
}

std::string TStringManager::StrCur(TCurrency Value, int PadLen, char PadChar) const
{
    // Units holds the amount times 10000, so it is divided back before formatting.
    std::string text = FormatOrEmpty(static_cast<double>(Value.Units) / 10000.0, DefaultCurrencyFormat());
    return text.empty() ? text : PadValue(std::move(text), PadLen, PadChar);
}

// Fixed-width upper-case hexadecimal, two characters per pointer byte, zero-filled and most
// significant first; the loop fills from the right four bits at a time.
std::string TStringManager::Str(const void* Value) const
{
    static const char hex[] = "0123456789ABCDEF";
    auto v = reinterpret_cast<std::uintptr_t>(Value);
    std::string r(2 * sizeof(void*), '0');
    for (auto it = r.rbegin(); it != r.rend(); ++it, v >>= 4)
        *it = hex[v & 15];
    return r;
}

std::string TStringManager::FormatSize(std::int64_t Value) const
{
    return FormatSize(Value, CharText(Settings().ThousandSeparator));
}

// Groups the decimal digits in threes from the right: 1234567 with "," gives "1,234,567". A
// separator goes before position i when the count of digits from i to the end is a multiple of 3.
std::string TStringManager::FormatSize(std::int64_t Value, std::string_view sep) const
{
    const bool negative = Value < 0;
    const std::string digits =
        Decimal(negative ? 0 - static_cast<std::uint64_t>(Value) : static_cast<std::uint64_t>(Value));
    std::string r = negative ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            r += sep;
        r += digits[i];
    }
    return r;
}

// Rounds num to vals significant digits by writing them as text and reading it back. -1.1E38 means
// failure: non-finite input, vals outside 1..40, or a result that does not read back as finite.
double TStringManager::Valdig(double num, int vals) const
{
    TDecimalDigits d;
    if (!SignificantDigits(num, vals, d))
        return -1.1E38;
    if (d.IsZero())
        return 0.0;
    const std::string text = (d.Negative ? "-0." : "0.") + d.Digits + "e" + std::to_string(d.Exponent);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() && std::isfinite(v) ? v : -1.1E38;
}

std::string TStringManager::RealToStr(double num, int vals) const
{
    // Zero is written as "0" directly; the failure value from Valdig becomes "NAN".
    if (num == 0)
        return "0";
    const double v = Valdig(num, vals);
    if (v == -1.1E38)
        return "NAN";
    return Utf16ToUtf8(FloatToGeneral(v, 15, 0, Settings().DecimalSeparator));
}

// Scientific form with one digit before the separator and exponent Exponent - 1: 12345 to 3 digits
// gives "1.23E4" with '.' as the separator. An exponent of 0 is still written.
std::string TStringManager::RealToSciStr(double num, int vals, int ex) const
{
    TDecimalDigits d;
    if (!SignificantDigits(num, vals, d))
        return "NAN";
    if (d.IsZero())
        return "0";
    std::string r = d.Negative ? "-" : "";
    r += d.Digits[0];
    if (d.Digits.size() > 1)
        r += CharText(Settings().DecimalSeparator) + d.Digits.substr(1);
    return r + "E" + PaddedExponent(d.Exponent - 1, ex);
}

std::string TStringManager::RealToEngStr(double num, int vals, int ex) const
{
    return EngText(num, vals, ex, 'E');
}

// Switches to engineering form with a lower-case 'e' when |num| is at most 10^-lim or at least
// 10^lim, and uses RealToStr in between. With lim 3, 1500 stays in RealToStr's form while 2000000
// goes to engineering form. Zero falls in the first case, which writes "0".
std::string TStringManager::RealToXEngStr(double num, int vals, int ex, int lim) const
{
    if (!std::isfinite(num))
        return "NAN";
    const double a = std::fabs(num);
    if (a <= std::pow(10.0, -lim) || a >= std::pow(10.0, lim))
        return EngText(num, vals, ex, 'e');
    return RealToStr(num, vals);
}

// Keeps only the bytes of type cfInt and reads their leading signed digits; no digits, or a value
// outside the int32 range, gives 0.
std::int32_t TStringManager::ToI(std::string_view s) const
{
    const std::string ints = GetType(s, cfInt);
    std::int64_t v = 0;
    if (!ParseInt64(IntPrefix(ints), v) || v < INT32_MIN || v > INT32_MAX)
        return 0;
    return static_cast<std::int32_t>(v);
}

// Like ToI, except that a negative value or one above UINT32_MAX raises a range error; text
// without digits still gives 0.
std::uint32_t TStringManager::ToL(std::string_view s) const
{
    const std::string ints = GetType(s, cfInt);
    std::int64_t v = 0;
    if (!ParseInt64(IntPrefix(ints), v))
        return 0;
    if (v < 0 || v > UINT32_MAX)
        RaiseStrManRangeError("ToL: " + std::to_string(v) + " outside 0..4294967295");
    return static_cast<std::uint32_t>(v);
}

// Reads the whole filtered text, not just its leading part, and throws a conversion error quoting
// it when that fails.
std::int64_t TStringManager::ToI64(std::string_view s) const
{
    const std::string ints = GetType(s, cfInt);
    std::int64_t v = 0;
    if (!ParseInt64(ints, v))
        throw EConvertError(Utf8ToUtf16("'" + ints + "' is not a valid integer value"));
    return v;
}

// Parses the numeric bytes with the process settings and scales them to ten-thousandths, rounded,
// so 12.34567 gives 123457 units. A failed parse, or a magnitude of 2^63 or more, gives a
// value-initialised TCurrency; the negated comparison sends NaN the same way.
TCurrency TStringManager::ToC(std::string_view s) const
{
    double v = 0;
    if (!TryParseFloatText(Utf8ToUtf16(GetType(s, cfNumeric)), Settings(), v))
        return {};
    const double units = std::round(v * 10000.0);
    if (!(std::fabs(units) < 9.2233720368547758e18))
        return {};
    return TCurrency{static_cast<std::int64_t>(units)};
}

double TStringManager::ToF(std::string_view s) const
{
    // A failed parse, an infinity or NaN gives 0.
    double v = 0;
    if (!TryParseFloatText(Utf8ToUtf16(GetType(s, cfFloat)), Settings(), v) || !std::isfinite(v))
        return 0;
    return v;
}

bool TStringManager::ToBool(std::string_view s) const
{
    // Only the first byte counts: it must be one of 1, J, T or Y, in either case.
    return !s.empty() && TCharSet::Of("1JTYjty").Has(s[0]);
}

TCharSet TStringManager::ToSet(std::string_view s, bool FromVisualSet) const
{
    return FromVisualSet ? VisualStrToCharSet(s) : TCharSet::Of(s);
}

// Splits at CR, LF or CRLF, with a CRLF counting as one break. A break at the very end adds no
// empty line, but an empty line between two breaks is kept: "a\r\n\r\nb" gives "a", "", "b". Empty
// text gives no lines.
std::vector<std::string> TStringManager::ToSL(std::string_view s) const
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n')
            continue;
        lines.emplace_back(s.substr(start, i - start));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < s.size())
        lines.emplace_back(s.substr(start));
    return lines;
}

namespace {
// Raises a range error naming the value and target type instead of letting the cast wrap.
template <typename T>
T CheckedNarrow(std::int32_t v, const char* type)
{
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        RaiseStrManRangeError(std::string("Val: ") + std::to_string(v) + " does not fit " + type);
    return static_cast<T>(v);
}
}  // namespace

// Read in 64 bits, so that the whole unsigned range arrives; ToL refuses what does not fit.
void TStringManager::Val(std::string_view s, std::uint32_t& Value) const
{
    Value = ToL(s);
}

// ToI gives 0 for text it cannot read, so such text stores 0; a readable value outside the type
// raises.
void TStringManager::Val(std::string_view s, std::int16_t& Value) const
{
    Value = CheckedNarrow<std::int16_t>(ToI(s), "16 bits");
}

void TStringManager::Val(std::string_view s, std::uint16_t& Value) const
{
    Value = CheckedNarrow<std::uint16_t>(ToI(s), "16 bits unsigned");
}

void TStringManager::Val(std::string_view s, std::uint8_t& Value) const
{
    // "300" reads as 300 through ToI, then raises here because it does not fit in 8 bits.
    Value = CheckedNarrow<std::uint8_t>(ToI(s), "8 bits unsigned");
}

}  // namespace tabulor
