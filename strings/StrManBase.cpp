// Character sets as text, number bases, hashes and raw buffers.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tabulor {

using strman_detail::Len;

namespace {

// Members that the visual notation writes as themselves; every other code is "#<decimal>".
const TCharSet kVisualPlain = TCharSet::Of("$%&()*+/<>?@[\\]{}") | TCharSet::Range('0', '9') |
                              TCharSet::Range('A', 'Z') | TCharSet::Range('a', 'z');

// Writes one code as itself when it is in kVisualPlain, otherwise as '#' and its decimal value, so
// a space becomes "#32" and 'Q' stays "Q".
std::string VisualMember(unsigned c)
{
    if (kVisualPlain.Has(static_cast<unsigned char>(c)))
        return std::string(1, static_cast<char>(c));
    return "#" + std::to_string(c);
}

// Collects the members of a set as a string of bytes in ascending order; when a key is given as a
// set, this order becomes its digit order.
std::string Members(const TCharSet& set)
{
    std::string r;
    for (unsigned c = 0; c < 256; ++c)
        if (set.Has(static_cast<unsigned char>(c)))
            r.push_back(static_cast<char>(c));
    return r;
}

// The digit value of each byte in Key; -1 for bytes that are not digits. A byte that occurs
// twice counts as its first occurrence.
std::array<int, 256> DigitValues(std::string_view key)
{
    std::array<int, 256> v;
    v.fill(-1);
    // Runs from the end backwards so that an earlier occurrence overwrites a later one: for key
    // "0120", byte '0' gets value 0, not 3.
    for (std::size_t i = key.size(); i-- > 0;)
        v[static_cast<unsigned char>(key[i])] = static_cast<int>(i);
    return v;
}

}  // namespace

std::string TStringManager::Str(const TCharSet& Value, bool AsVisual) const
{
    // The visual form always joins runs of members into ranges; the plain form is just the member
    // bytes in ascending order.
    return AsVisual ? CharSetToVisualStr(Value, true) : Members(Value);
}

// Emits items in ascending order, separated by ','. With DoRange, each run of consecutive members
// becomes "first..last", so {'a','b','c',200} gives "a..c,#200", or "a,b,c,#200" without DoRange.
// A run of one member is written alone.
std::string TStringManager::CharSetToVisualStr(const TCharSet& aSet, bool DoRange) const
{
    std::string r;
    unsigned c = 0;
    while (c < 256) {
        if (!aSet.Has(static_cast<unsigned char>(c))) {
            ++c;
            continue;
        }
        unsigned last = c;
        // The last + 1 < 256 test stops a run at 255; without it, the cast to unsigned char would
        // wrap 256 to code 0.
        while (DoRange && last + 1 < 256 && aSet.Has(static_cast<unsigned char>(last + 1)))
            ++last;
        if (!r.empty())
            r += ',';
        r += VisualMember(c);
        if (last > c)
            r += ".." + VisualMember(last);
        c = last + 1;
    }
    return r;
}

// Reads the notation that CharSetToVisualStr writes, so "a..c,#200" gives back a, b, c and 200.
// Bytes 1 to 32 count as blanks; byte 0 does not. Parsing stops quietly, keeping what was read so
// far, at a single '.', at a range with no end, or at a range whose end is below its start.
TCharSet TStringManager::VisualStrToCharSet(std::string_view s) const
{
    TCharSet set;
    std::size_t i = 0;
    auto isBlank = [&](std::size_t k) { return k < s.size() && s[k] >= 1 && static_cast<unsigned char>(s[k]) <= 32; };
    auto skipBlanks = [&] {
        while (isBlank(i))
            ++i;
    };
    // One item at i: a character, or '#' and decimal digits. False at the end of the text.
    auto readItem = [&](unsigned& code) {
        skipBlanks();
        if (i >= s.size())
            return false;
        if (s[i] != '#') {
            code = static_cast<unsigned char>(s[i++]);
            return true;
        }
        ++i;
        skipBlanks();
        // A '#' with no digits after it reads as code 0. The check runs after each digit, so a
        // code above 255 raises as soon as the digit that passes 255 is read.
        unsigned v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            v = v * 10 + static_cast<unsigned>(s[i++] - '0');
            if (v > 255)
                RaiseStrManRangeError("VisualStrToCharSet: code above 255");
        }
        skipBlanks();
        code = v;
        return true;
    };
    for (;;) {
        // Between items: blanks, ',' and ".." are skipped; a single '.' ends the notation.
        while (i < s.size()) {
            if (isBlank(i) || s[i] == ',') {
                ++i;
            } else if (s[i] == '.') {
                if (i + 1 >= s.size() || s[i + 1] != '.')
                    return set;
                i += 2;
            } else {
                break;
            }
        }
        unsigned first = 0;
        if (!readItem(first))
            return set;
        skipBlanks();
        if (s.substr(i, 2) != "..") {
            set.Include(first);
            continue;
        }
        i += 2;
        skipBlanks();
        // "a.." at the end of the text, or followed by ',' or '.', has no end code and ends the
        // notation.
        if (i >= s.size() || s[i] == ',' || s[i] == '.')
            return set;
        unsigned last = 0;
        readItem(last);
        if (last < first)
            return set;
        set |= TCharSet::Range(first, last);
    }
}

// Writes Value in the base given by Key's length, with Key[d] as the digit for d, most significant
// first. A one-character key can write only 0, as that character. Digits > 0 fixes the length:
// shorter results are filled on the left with Key[0], longer ones are cut to Digits characters.
// Example: 5 with key "01" and Digits 4 is "101", then "0101".
std::string TStringManager::BaseToStrU64(std::uint64_t Value, std::string_view Key, int Digits,
                                         const char* Func) const
{
    try {
        if (Key.empty())
            RaiseStrManError("No Key", Func);
        std::string r;
        if (Key.size() == 1) {
            if (Value > 0)
                RaiseStrManError("A one-character key writes only the value 0", Func);
            r = Key;
        } else {
            const std::uint64_t base = Key.size();
            // A do-while, so 0 still yields one digit, Key[0]. Digits come out least significant
            // first and are reversed afterwards.
            do {
                r.push_back(Key[static_cast<std::size_t>(Value % base)]);
                Value /= base;
            } while (Value > 0);
            std::reverse(r.begin(), r.end());
        }
        if (Digits > 0) {
            if (static_cast<int>(r.size()) < Digits)
                r.insert(0, static_cast<std::size_t>(Digits) - r.size(), Key[0]);
            else
                r.resize(static_cast<std::size_t>(Digits));
        }
        return r;
    } catch (...) {
        RaiseStrManError("Key: " + std::string(Key), Func);
    }
}

// Negative values are refused through the same two-step raise, so the error that escapes names the
// key just as those from BaseToStrU64 do.
std::string TStringManager::BaseToStrSigned(std::int64_t Value, std::string_view Key, int Digits,
                                            const char* Func) const
{
    if (Value < 0) {
        try {
            RaiseStrManError("Value negative or too large", Func);
        } catch (...) {
            RaiseStrManError("Key: " + std::string(Key), Func);
        }
    }
    return BaseToStrU64(static_cast<std::uint64_t>(Value), Key, Digits, Func);
}

std::string TStringManager::BaseStrR(std::int64_t Value, std::string_view Key, int Digits) const
{
    if (Value < 0)
        RaiseStrManError("Only positive Int64 values supported \r\nValue: " + std::to_string(Value), "BaseStrR");
    return BaseToStrU64(static_cast<std::uint64_t>(Value), Key, Digits, "BaseToStr");
}

// Reads s as a number whose digits are the bytes of Key, most significant first. The base is Key's
// length, duplicates included, so key "0120" reads in base 4. Every byte of s is checked before
// any arithmetic, and an empty key or a foreign byte raises an error naming the key. Empty s gives
// 0. Example: "FF" with key "0123456789ABCDEF" is 15*16+15 = 255.
std::int64_t TStringManager::BaseVal(std::string_view s, std::string_view Key) const
{
    const auto digit = DigitValues(Key);
    try {
        if (Key.empty())
            RaiseStrManError("No Key", "BaseVal");
        for (char c : s)
            if (digit[static_cast<unsigned char>(c)] < 0)
                RaiseStrManError(std::string(1, c) + " missing in \"" + std::string(s) + "\" - not found in Key",
                                 "BaseVal");
    } catch (const EStringManagerError&) {
        RaiseStrManError("Key: " + std::string(Key), "BaseVal");
    }
    const std::int64_t base = static_cast<std::int64_t>(Key.size());
    std::int64_t v = 0;
    for (char c : s) {
        const int d = digit[static_cast<unsigned char>(c)];
        // Tested before multiplying, so v*base+d never passes the int64 maximum; a larger value
        // raises a range error instead of wrapping.
        if (v > (std::numeric_limits<std::int64_t>::max() - d) / base)
            RaiseStrManRangeError("BaseVal: value of '" + std::string(s) + "' exceeds 64 bits");
        v = v * base + d;
    }
    return v;
}

std::int64_t TStringManager::BaseVal(std::string_view s, const TCharSet& Key) const
{
    return BaseVal(s, Members(Key));
}

// Key's length to the power Digits, minus one: the largest value Digits characters of Key can
// write. Key "01" with Digits 8 gives 255. Digits of 0 or less give 0; an empty key gives the
// int64 maximum for positive Digits and 0 otherwise.
std::int64_t TStringManager::BaseRange(std::string_view Key, int Digits) const
{
    if (Key.empty())
        return Digits > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    // The product is 128 bits wide so the overflow test cannot wrap itself; exactly 2^63 is
    // allowed, because subtracting one brings it to the int64 maximum.
    unsigned __int128 p = 1;
    for (int k = 0; k < Digits; ++k) {
        p *= Key.size();
        if (p > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + 1)
            RaiseStrManRangeError("BaseRange: " + std::to_string(Key.size()) + " to the power " +
                                  std::to_string(Digits) + " exceeds 64 bits");
    }
    return static_cast<std::int64_t>(p - 1);
}

std::int64_t TStringManager::BaseRange(const TCharSet& Key, int Digits) const
{
    return BaseRange(Members(Key), Digits);
}

// Counts the key digits needed for the largest value held in ByteSize bytes, or returns 0 for
// sizes outside 1..8 or keys shorter than 2. For 8 bytes the largest value is the int64 maximum.
// Example: 2 bytes in base 16 is 65535, divided down to 4095, 255, 15 and 0, so 4 digits.
int TStringManager::BaseStrLen(std::string_view Key, int ByteSize) const
{
    if (ByteSize < 1 || ByteSize > 8 || Key.size() < 2)
        return 0;
    std::uint64_t largest = ByteSize == 8 ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                          : (std::uint64_t{1} << (8 * ByteSize)) - 1;
    int digits = 0;
    do {
        ++digits;
        largest /= Key.size();
    } while (largest > 0);
    return digits;
}

// Each byte is shifted in 4 bits at a time; once the top 4 bits fill, they are folded into bits 4
// to 7 and cleared, so h stays below 2^28 and the cast never turns negative. A result of 0,
// including that of the empty string, becomes -1, so the hash is never 0.
std::int32_t TStringManager::Hash(std::string_view s) const
{
    std::uint32_t h = 0;
    for (char c : s) {
        h = (h << 4) + static_cast<unsigned char>(c);
        const std::uint32_t g = h & 0xF0000000u;
        if (g != 0)
            h ^= g >> 24;
        h &= ~g;
    }
    return h == 0 ? -1 : static_cast<std::int32_t>(h);
}

// Returns s read in the base of ValidChars, as 32 bits. It is refused unless every string of that
// length fits, that is unless ValidChars' length to the power Len(s), minus one, is at most
// UINT32_MAX: with ten valid characters, 9 characters fit (999999999) but 10 do not.
std::uint32_t TStringManager::HashUnique(std::string_view s, std::string_view ValidChars) const
{
    if (s.size() >= 256)
        RaiseStrManRangeError("HashUnique: string of 256 or more characters");
    bool fits = true;
    try {
        // A range error here means the power passed 64 bits, which cannot fit in 32 either.
        fits = BaseRange(ValidChars, Len(s)) <= std::int64_t{UINT32_MAX};
    } catch (const ERangeError&) {
        fits = false;
    }
    if (!fits)
        RaiseStrManError("AnsiString too long", "HashUnique");
    return static_cast<std::uint32_t>(BaseVal(s, ValidChars));
}

// Copies bytes from the start of Source up to, but not including, the first terminator. Count >= 0
// caps the length and uses Terminators as given, even when empty; a negative Count reads to the
// end of Source and, with no terminators, stops at byte 0.
std::string TStringManager::StrVar(std::span<const std::uint8_t> Source, int Count, const TCharSet& Terminators) const
{
    std::size_t limit = Source.size();
    if (Count >= 0)
        limit = std::min(limit, static_cast<std::size_t>(Count));
    TCharSet stops = Terminators;
    if (Count < 0 && stops.Empty())
        stops.Include(0);
    std::size_t n = 0;
    while (n < limit && !stops.Has(Source[n]))
        ++n;
    return std::string(reinterpret_cast<const char*>(Source.data()), n);
}

// Copies as much of Source as fits. EnsureAsciiZ keeps one byte free for a 0 right after the copy,
// so a 4-byte Target takes at most 3 bytes. Without ClearData, bytes past the copy keep their old
// values. An empty Target is left as it is.
void TStringManager::ToVar(std::string_view Source, std::span<std::uint8_t> Target, bool EnsureAsciiZ,
                           bool ClearData) const
{
    if (Target.empty())
        return;
    if (ClearData)
        std::fill(Target.begin(), Target.end(), std::uint8_t{0});
    const std::size_t room = EnsureAsciiZ ? Target.size() - 1 : Target.size();
    const std::size_t n = std::min(room, Source.size());
    std::memcpy(Target.data(), Source.data(), n);
    if (EnsureAsciiZ)
        Target[n] = 0;
}

// Returns a new NUL-terminated copy that the caller owns and must release with FreePChar, which
// uses the matching delete[].
char* TStringManager::MakePChar(std::string_view s) const
{
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

// Nulls the caller's pointer, so freeing the same variable again deletes null, which does nothing.
void TStringManager::FreePChar(char*& p) const
{
    delete[] p;
    p = nullptr;
}

int TStringManager::NTLen(std::string_view s) const
{
    const auto nul = s.find('\0');
    return Len(nul == std::string_view::npos ? s : s.substr(0, nul));
}

int TStringManager::NTLen(const char* p) const
{
    return p == nullptr ? 0 : Len(std::string_view(p));
}

// Cuts s in place at its first NUL byte, then returns the new length.
int TStringManager::EnsureNTLen(std::string& s) const
{
    const auto nul = s.find('\0');
    if (nul != std::string::npos)
        s.resize(nul);
    return Len(s);
}

std::optional<TAnsiStrHeader> TStringManager::StrHeader(std::string_view s) const
{
    if (s.empty())
        return std::nullopt;
    return TAnsiStrHeader{1, Len(s)};
}

// Looks only at the first value: true when it holds a std::string. An empty list raises a range
// error.
bool TStringManager::IsShortAnsiString(std::span<const TStrArg> Values) const
{
    if (Values.empty())
        RaiseStrManRangeError("IsShortAnsiString: empty list");
    return std::holds_alternative<std::string>(Values[0].Get());
}

}  // namespace tabulor
