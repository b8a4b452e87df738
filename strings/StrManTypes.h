#pragma once
// Value types of the byte-string utility class: character sets, class flags and replace options.

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tabulor {

// A set of byte values, one bit per code 0-255.
class TCharSet {
public:
    constexpr TCharSet() = default;
    constexpr TCharSet(std::initializer_list<char> chars)
    {
        for (char c : chars)
            Include(static_cast<unsigned char>(c));
    }

    // Every byte of the text is a member.
    static constexpr TCharSet Of(std::string_view chars)
    {
        TCharSet s;
        for (char c : chars)
            s.Include(static_cast<unsigned char>(c));
        return s;
    }
    // Codes first to last inclusive; an empty range when last < first.
    static constexpr TCharSet Range(unsigned first, unsigned last)
    {
        TCharSet s;
        for (unsigned c = first; c <= last && c < 256; ++c)
            s.Include(c);
        return s;
    }
    static constexpr TCharSet All() { return Range(0, 255); }

    constexpr bool Has(unsigned char c) const { return (bits_[c >> 6] >> (c & 63)) & 1u; }
    constexpr bool Has(char c) const { return Has(static_cast<unsigned char>(c)); }
    constexpr void Include(unsigned c) { bits_[(c >> 6) & 3] |= std::uint64_t{1} << (c & 63); }
    constexpr void Exclude(unsigned c) { bits_[(c >> 6) & 3] &= ~(std::uint64_t{1} << (c & 63)); }

    constexpr bool Empty() const { return (bits_[0] | bits_[1] | bits_[2] | bits_[3]) == 0; }
    constexpr int Count() const
    {
        int n = 0;
        for (auto w : bits_)
            n += std::popcount(w);
        return n;
    }

    constexpr TCharSet& operator|=(const TCharSet& o)
    {
        for (int i = 0; i < 4; ++i) bits_[i] |= o.bits_[i];
        return *this;
    }
    constexpr TCharSet& operator&=(const TCharSet& o)
    {
        for (int i = 0; i < 4; ++i) bits_[i] &= o.bits_[i];
        return *this;
    }
    constexpr TCharSet& operator-=(const TCharSet& o)
    {
        for (int i = 0; i < 4; ++i) bits_[i] &= ~o.bits_[i];
        return *this;
    }
    friend constexpr TCharSet operator|(TCharSet a, const TCharSet& b) { return a |= b; }
    friend constexpr TCharSet operator&(TCharSet a, const TCharSet& b) { return a &= b; }
    friend constexpr TCharSet operator-(TCharSet a, const TCharSet& b) { return a -= b; }
    friend constexpr bool operator==(const TCharSet&, const TCharSet&) = default;

private:
    std::array<std::uint64_t, 4> bits_{};
};

// Character classes; each flag is one bit of a 16-bit mask, in this order.
enum TCharTypeFlag : std::uint16_t {
    cfUpper = 1u << 0,
    cfLower = 1u << 1,
    cfAZUpper = 1u << 2,
    cfAZLower = 1u << 3,
    cfPunct = 1u << 4,
    cfDigit = 1u << 5,
    cfInt = 1u << 6,
    cfNumeric = 1u << 7,
    cfFloat = 1u << 8,
    cfDelim = 1u << 9,
    cfWhite = 1u << 10,
    cfFile = 1u << 11,
    cfControl = 1u << 12,
};
using TCharTypeFlags = std::uint16_t;

enum TStrReplaceOption : unsigned {
    roIgnoreCase = 1u << 0,
    roWholeWords = 1u << 1,
    roReplaceOnce = 1u << 2,
    roPreserveCase = 1u << 3,
    roRemoveDelim = 1u << 4,
};
using TStrReplaceOptions = unsigned;

enum TReplaceFlag : unsigned {
    rfReplaceAll = 1u << 0,
    rfIgnoreCase = 1u << 1,
};
using TReplaceFlags = unsigned;

// Every ASCII character but NUL, the digits, the letters, the grave accent and DEL: what separates
// words when a caller does not name its own delimiters.
inline constexpr TCharSet StdWordDelims =
    TCharSet::Range(1, 47) | TCharSet::Range(58, 64) | TCharSet::Range(91, 95) | TCharSet::Range(123, 126);


// A fixed-point currency amount in ten-thousandths.
struct TCurrency {
    std::int64_t Units = 0;
    friend constexpr bool operator==(const TCurrency&, const TCurrency&) = default;
};

// What a shared string buffer would carry in front of its bytes. Our strings never share
// buffers, so every non-empty string counts one reference.
struct TAnsiStrHeader {
    std::int32_t RefCount = 0;
    std::int32_t Length = 0;
};

// The substitution table of the table cipher: the first 256 entries hold a permutation of the
// byte values; the rest stay 0.
using TCharByteArray = std::array<std::uint8_t, 730>;

// One value of a typed argument list (the formatter's arguments, IsShortAnsiString).
class TStrArg {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, double, std::string, char, const void*, bool>;

    TStrArg(bool v) : v_(v) {}
    TStrArg(char v) : v_(v) {}
    TStrArg(int v) : v_(std::int64_t{v}) {}
    TStrArg(long v) : v_(std::int64_t{v}) {}
    TStrArg(long long v) : v_(std::int64_t{v}) {}
    TStrArg(unsigned v) : v_(std::uint64_t{v}) {}
    TStrArg(unsigned long v) : v_(std::uint64_t{v}) {}
    TStrArg(unsigned long long v) : v_(std::uint64_t{v}) {}
    TStrArg(double v) : v_(v) {}
    TStrArg(std::string_view v) : v_(std::string(v)) {}
    TStrArg(const std::string& v) : v_(v) {}
    TStrArg(const char* v) : v_(std::string(v ? v : "")) {}
    TStrArg(const void* v) : v_(v) {}

    const Value& Get() const { return v_; }

private:
    Value v_;
};

}  // namespace tabulor
