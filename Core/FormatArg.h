#pragma once
// One argument of a numbered message or a placeholder format: integers of any width,
// booleans, characters, floating-point numbers and strings.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace tabulor {

class TFormatArg {
public:
    enum class Kind { Integer, Boolean, Char, Float, String };

    TFormatArg(bool b) : kind_(Kind::Boolean), int_(b ? 1 : 0) {}
    TFormatArg(char16_t c) : kind_(Kind::Char), text_(1, c) {}
    TFormatArg(char c) : kind_(Kind::Char), text_(1, static_cast<unsigned char>(c)) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t>)
    TFormatArg(T v)
        : kind_(Kind::Integer),
          int_(static_cast<std::int64_t>(v)),
          bits_(sizeof(T) <= 4 ? 32 : 64),
          unsigned_(std::is_unsigned_v<T>) {}
    template <typename E>
        requires std::is_enum_v<E>
    TFormatArg(E v) : TFormatArg(static_cast<std::underlying_type_t<E>>(v)) {}
    TFormatArg(double d) : kind_(Kind::Float), float_(d) {}
    TFormatArg(float d) : kind_(Kind::Float), float_(d) {}
    TFormatArg(std::u16string s) : kind_(Kind::String), text_(std::move(s)) {}
    TFormatArg(std::u16string_view s) : kind_(Kind::String), text_(s) {}
    TFormatArg(const char16_t* s) : kind_(Kind::String), text_(s ? s : u"") {}
    // 8-bit text is UTF-8.
    TFormatArg(std::string_view s);
    TFormatArg(const std::string& s) : TFormatArg(std::string_view(s)) {}
    TFormatArg(const char* s) : TFormatArg(std::string_view(s ? s : "")) {}

    Kind GetKind() const { return kind_; }
    // Integers: the value (unsigned 64-bit values keep their bits), the width in bits and
    // the signedness, which decide the hexadecimal digits of a negative number.
    std::int64_t Integer() const { return int_; }
    int Bits() const { return bits_; }
    bool IsUnsigned() const { return unsigned_; }
    double Float() const { return float_; }
    const std::u16string& Text() const { return text_; }

private:
    Kind kind_;
    std::int64_t int_ = 0;
    int bits_ = 32;
    bool unsigned_ = false;
    double float_ = 0;
    std::u16string text_;
};

}  // namespace tabulor
