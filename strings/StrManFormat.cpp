// The typed formatter behind Str(Format, Args). The format is interpreted here against the
// argument types; no caller text ever reaches the C library's printf.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include "Core/FloatText.h"
#include "Core/FormatSettings.h"
#include "Core/Utf.h"

#include <charconv>
#include <cmath>

namespace tabulor {

namespace {

// Thrown for any format the formatter cannot honour; Str turns it into EStringManagerError.
struct FormatFailure {};

// Walks the format once, copying literal text and expanding each % specifier. next_ is the index
// of the argument the next specifier takes, so arguments are used in order unless an "n:" index
// moves it.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const TStrArg> args) : f_(format), args_(args) {}

    // A lone % at the end of the format has no type letter and fails in Spec.
    std::string Run()
    {
        std::string out;
        std::size_t i = 0;
        while (i < f_.size()) {
            const auto pct = f_.find('%', i);
            out.append(f_.substr(i, pct == std::string_view::npos ? std::string_view::npos : pct - i));
            if (pct == std::string_view::npos)
                break;
            i = pct + 1;
            out += Spec(i);
        }
        return out;
    }

private:
    std::string_view f_;
    std::span<const TStrArg> args_;
    std::size_t next_ = 0;

    const TStrArg::Value& NextArg()
    {
        // Running past the last argument fails instead of reading beyond args_.
        if (next_ >= args_.size())
            throw FormatFailure{};
        return args_[next_++].Get();
    }

    // A number in the format, or '*' taking an integer argument; -1 when absent.
    int Number(std::size_t& i)
    {
        // '*' consumes an argument, which must be an integer from 0 to 100000; signed and unsigned
        // forms are both accepted.
        if (i < f_.size() && f_[i] == '*') {
            ++i;
            const auto& a = NextArg();
            if (const auto* v = std::get_if<std::int64_t>(&a); v && *v >= 0 && *v <= 100000)
                return static_cast<int>(*v);
            if (const auto* v = std::get_if<std::uint64_t>(&a); v && *v <= 100000)
                return static_cast<int>(*v);
            throw FormatFailure{};
        }
        int n = -1;
        while (i < f_.size() && f_[i] >= '0' && f_[i] <= '9') {
            n = (n < 0 ? 0 : n) * 10 + (f_[i++] - '0');
            // Literal numbers are capped at 100000 while the digits are read, so the running value
            // never overflows int.
            if (n > 100000)
                throw FormatFailure{};
        }
        return n;
    }

    std::string Spec(std::size_t& i)
    {
        if (i < f_.size() && f_[i] == '%') {
            ++i;
            return "%";
        }
        // An index "n:" chooses the argument; later specifiers go on from there.
        std::size_t j = i;
        // The digits are read with a separate cursor j. They become an index only when a ':'
        // follows; otherwise i is left alone and they are read again below as the width. "%1:s"
        // takes args[1], while "%5d" has width 5.
        const int index = i < f_.size() && f_[i] >= '0' && f_[i] <= '9' ? Number(j) : -1;
        if (index >= 0 && j < f_.size() && f_[j] == ':') {
            next_ = static_cast<std::size_t>(index);
            i = j + 1;
        }
        bool left = false;
        if (i < f_.size() && f_[i] == '-') {
            left = true;
            ++i;
        }
        const int width = Number(i);
        int precision = -1;
        if (i < f_.size() && f_[i] == '.') {
            ++i;
            // A '.' with no digits after it means precision 0.
            precision = std::max(Number(i), 0);
        }
        if (i >= f_.size())
            throw FormatFailure{};
        const char type = f_[i++];
        std::string text = Convert(type, precision);
        // Width pads with spaces on the left, or on the right after '-'. Text longer than the
        // width is never cut.
        if (width > static_cast<int>(text.size()))
            text = left ? text + std::string(static_cast<std::size_t>(width) - text.size(), ' ')
                        : std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
        return text;
    }

    static std::string Digits(std::uint64_t v, int base, int precision)
    {
        // 72 bytes hold the 64 binary digits of the largest value with room to spare. Letters from
        // base 16 are uppercased and precision adds leading zeros, so 255 in base 16 with
        // precision 4 gives "00FF".
        char buf[72];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, base);
        std::string s(buf, r.ptr);
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        if (precision > static_cast<int>(s.size()))
            s.insert(0, static_cast<std::size_t>(precision) - s.size(), '0');
        return s;
    }

    // The bits of a negative integer as the unsigned number of its width (32 bits when it fits).
    static std::uint64_t AsUnsigned(const TStrArg::Value& a)
    {
        if (const auto* u = std::get_if<std::uint64_t>(&a))
            return *u;
        if (const auto* v = std::get_if<std::int64_t>(&a)) {
            // -1 becomes 4294967295 (FFFFFFFF in hex) rather than the 64-bit pattern. Values below
            // INT32_MIN keep all 64 bits.
            if (*v < 0 && *v >= INT32_MIN)
                return static_cast<std::uint32_t>(static_cast<std::int32_t>(*v));
            return static_cast<std::uint64_t>(*v);
        }
        throw FormatFailure{};
    }

    static double AsFloat(const TStrArg::Value& a)
    {
        if (const auto* d = std::get_if<double>(&a))
            return *d;
        if (const auto* v = std::get_if<std::int64_t>(&a))
            return static_cast<double>(*v);
        if (const auto* u = std::get_if<std::uint64_t>(&a))
            return static_cast<double>(*u);
        throw FormatFailure{};
    }

    static std::string WithThousands(std::string text)
    {
        const auto& st = ProcessFormatSettings();
        const std::string sep = Utf16ToUtf8(std::u16string_view(&st.ThousandSeparator, 1));
        const std::string dec = Utf16ToUtf8(std::u16string_view(&st.DecimalSeparator, 1));
        const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
        std::size_t end = text.find(dec, start);
        if (end == std::string::npos)
            end = text.size();
        // Groups only the digits before the decimal separator and skips a leading minus. With ','
        // as separator, "-1234567.50" becomes "-1,234,567.50". Inserting from the right leaves the
        // positions still to visit unshifted.
        for (std::size_t k = end; k > start + 3; k -= 3)
            text.insert(k - 3, sep);
        return text;
    }

    std::string Convert(char type, int precision)
    {
        const auto& st = ProcessFormatSettings();
        const auto& a = NextArg();
        switch (type) {
        case 'd': case 'D': case 'i': case 'I': {
            if (const auto* v = std::get_if<std::int64_t>(&a)) {
                // The magnitude is taken in unsigned arithmetic, so INT64_MIN still prints even
                // though its negation does not fit int64.
                const std::uint64_t m = *v < 0 ? 0 - static_cast<std::uint64_t>(*v) : static_cast<std::uint64_t>(*v);
                return (*v < 0 ? "-" : "") + Digits(m, 10, precision);
            }
            if (const auto* u = std::get_if<std::uint64_t>(&a))
                return Digits(*u, 10, precision);
            throw FormatFailure{};
        }
        case 'u': case 'U':
            return Digits(AsUnsigned(a), 10, precision);
        case 'x': case 'X':
            return Digits(AsUnsigned(a), 16, precision);
        case 'c': case 'C':
            // %c takes only a char argument, while %s also accepts a char as a one-character
            // string.
            if (const auto* c = std::get_if<char>(&a))
                return std::string(1, *c);
            throw FormatFailure{};
        case 's': case 'S': {
            std::string s;
            if (const auto* str = std::get_if<std::string>(&a))
                s = *str;
            else if (const auto* c = std::get_if<char>(&a))
                s = std::string(1, *c);
            else
                throw FormatFailure{};
            // For strings the precision is a maximum length: "%.2s" of "abcd" gives "ab".
            if (precision >= 0 && static_cast<std::size_t>(precision) < s.size())
                s.resize(static_cast<std::size_t>(precision));
            return s;
        }
        case 'p': case 'P':
            if (const auto* p = std::get_if<const void*>(&a))
                return StringManager.Str(*p);
            throw FormatFailure{};
        case 'e': case 'E': {
            const double x = AsFloat(a);
            // Without a precision, %e and %g use 15 significant digits, and an explicit one is
            // held to 1..40. %f and %n default to 2 decimals and allow 0.
            return Utf16ToUtf8(FloatToExponent(x, precision < 0 ? 15 : std::clamp(precision, 1, 40), 3,
                                               st.DecimalSeparator));
        }
        case 'f': case 'F':
            return Utf16ToUtf8(FloatToFixed(AsFloat(a), 18, precision < 0 ? 2 : std::min(precision, 40),
                                            st.DecimalSeparator));
        case 'g': case 'G':
            return Utf16ToUtf8(FloatToGeneral(AsFloat(a), precision < 0 ? 15 : std::clamp(precision, 1, 40), 0,
                                              st.DecimalSeparator));
        case 'n': case 'N':
            return WithThousands(Utf16ToUtf8(
                FloatToFixed(AsFloat(a), 18, precision < 0 ? 2 : std::min(precision, 40), st.DecimalSeparator)));
        case 'm': case 'M': {
            const int decimals = precision < 0 ? st.CurrencyDecimals : std::min(precision, 40);
            const double x = AsFloat(a);
            std::string number =
                WithThousands(Utf16ToUtf8(FloatToFixed(std::fabs(x), 18, decimals, st.DecimalSeparator)));
            // The minus sign comes before the currency string, which comes before the number. The
            // number is formatted from the absolute value, so no minus lands after the currency.
            // Without a precision the settings' CurrencyDecimals apply.
            return (x < 0 ? "-" : "") + Utf16ToUtf8(st.CurrencyString) + number;
        }
        default:
            throw FormatFailure{};
        }
    }
};

}  // namespace

std::string TStringManager::Str(std::string_view Format, std::span<const TStrArg> Args) const
{
    try {
        return Formatter(Format, Args).Run();
    } catch (const FormatFailure&) {
        // Every format failure is reported with the whole format as the message and Format as the
        // operation. FormatFailure is not a std::exception, so no handled text is added.
        RaiseStrManError(Format, "Format");
    }
}

}  // namespace tabulor
