#include "strings/StrManTables.h"

namespace tabulor {
namespace {

// Windows-1252 letters with a case partner in the same code page. The Latin-1 block pairs
// 0xC0-0xDE with 0xE0-0xFE (the multiplication and division signs excepted); four more pairs live in
// 0x80-0x9F. Letters whose partner the code page lacks (sharp s, micro sign, florin) have no case.
constexpr bool IsUpperLetter(unsigned c)
{
    return (c >= 'A' && c <= 'Z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F ||
           (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

constexpr bool HasLowerPartner(unsigned c)
{
    return (c >= 'a' && c <= 'z') || c == 0x9A || c == 0x9C || c == 0x9E || c == 0xFF ||
           (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

constexpr unsigned ToUpper(unsigned c)
{
    if (!HasLowerPartner(c))
        return c;
    if (c == 0xFF)
        return 0x9F;
    if (c >= 0x9A && c <= 0x9E)
        return c - 0x10;
    return c - 0x20;
}

constexpr unsigned ToLower(unsigned c)
{
    if (!IsUpperLetter(c))
        return c;
    if (c == 0x9F)
        return 0xFF;
    if (c >= 0x8A && c <= 0x8E)
        return c + 0x10;
    return c + 0x20;
}

// Lower-case letters: those with a partner plus the florin, micro sign and sharp s.
constexpr bool IsLowerLetter(unsigned c) { return HasLowerPartner(c) || c == 0x83 || c == 0xB5 || c == 0xDF; }

// Punctuation and symbols of the code page (the Unicode P and S categories of what each byte
// decodes to). The modifier circumflex 0x88, the feminine and masculine ordinals, the superscript
// digits and vulgar fractions are letters or numbers, and the soft hyphen is a format character.
constexpr bool IsPunct(unsigned c)
{
    if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126))
        return true;
    switch (c) {
    case 0x80: case 0x82: case 0x84: case 0x85: case 0x86: case 0x87: case 0x89: case 0x8B:
    case 0x91: case 0x92: case 0x93: case 0x94: case 0x95: case 0x96: case 0x97: case 0x98:
    case 0x99: case 0x9B:
    case 0xA1: case 0xA2: case 0xA3: case 0xA4: case 0xA5: case 0xA6: case 0xA7: case 0xA8:
    case 0xA9: case 0xAB: case 0xAC: case 0xAE: case 0xAF: case 0xB0: case 0xB1: case 0xB4:
    case 0xB6: case 0xB7: case 0xB8: case 0xBB: case 0xBF: case 0xD7: case 0xF7:
        return true;
    default:
        return false;
    }
}

constexpr bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }

constexpr TCharTypeFlags ClassesOf(unsigned c)
{
    TCharTypeFlags m = 0;
    if (IsUpperLetter(c)) m |= cfUpper;
    if (IsLowerLetter(c)) m |= cfLower;
    if (c >= 'A' && c <= 'Z') m |= cfAZUpper;
    if (c >= 'a' && c <= 'z') m |= cfAZLower;
    if (IsPunct(c)) m |= cfPunct;
    if (IsDigit(c)) m |= cfDigit;
    const bool sign = c == '+' || c == '-';
    if (IsDigit(c) || sign) m |= cfInt;
    const bool numeric = IsDigit(c) || sign || c == ',' || c == '.';
    if (numeric) m |= cfNumeric;
    if (numeric || c == 'E' || c == 'e') m |= cfFloat;
    if (StdWordDelims.Has(static_cast<unsigned char>(c))) m |= cfDelim;
    // cfWhite is part of the flag set but no character carries it.
    if (c == ' ' || c == '!' || (c >= '#' && c <= ')') || c == '+' || c == ',' || c == '-' || c == '.' ||
        IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        m |= cfFile;
    if (c < 32) m |= cfControl;
    return m;
}

template <typename T, typename F>
constexpr std::array<T, 256> BuildTable(F f)
{
    std::array<T, 256> t{};
    for (unsigned c = 0; c < 256; ++c)
        t[c] = static_cast<T>(f(c));
    return t;
}

}  // namespace

constinit const std::array<std::uint8_t, 256> UpCaseTable = BuildTable<std::uint8_t>(ToUpper);
constinit const std::array<std::uint8_t, 256> LoCaseTable = BuildTable<std::uint8_t>(ToLower);
constinit const std::array<TCharTypeFlags, 256> CharTypeTable = BuildTable<TCharTypeFlags>(ClassesOf);

}  // namespace tabulor
