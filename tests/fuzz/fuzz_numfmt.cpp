// Number format engine: a format text and a value. Input: 8 bytes of the value's bits, a byte of
// flags (the value's kind, the date system, hidden zeros, the text's width), then the format text,
// one byte per character or UTF-16LE.
#include <cmath>
#include <cstring>
#include <string>

#include "Core/Exceptions.h"
#include "Core/NumberFormat.h"

namespace {

using namespace tabulor;

class TFuzzWorkbook : public INumFmtWorkbook {
public:
    TFuzzWorkbook(bool hideZeros, bool dates1904) : hideZeros_(hideZeros), dates1904_(dates1904) {}
    bool GetHideZeroValues() const override { return hideZeros_; }
    bool GetOptionsDates1904() const override { return dates1904_; }
    TUIColor GetColorPalette(int index) const override { return TUIColor::FromArgbValue(0xFF000000u | std::uint32_t(index)); }

private:
    bool hideZeros_, dates1904_;
};

TCellValue ValueOf(std::uint8_t kind, double number, const std::u16string& format) {
    // The value's kind is the low four flag bits modulo 6, so kinds 0 to 3 each come from three
    // flag values (0, 6 and 12 give a number) and kinds 4 and 5 from two.
    switch (kind % 6) {
        case 0: return TCellValue::CreateNumber(number);
        case 1: return TCellValue::CreateDateTime(number);
        // The string value is the first half of the format text, e.g. a 10-unit format gives its
        // first 5 units.
        case 2: return TCellValue::CreateString(format.substr(0, format.size() / 2));
        // The sign bit makes the boolean, so -0.0 gives true.
        case 3: return TCellValue::CreateBoolean(std::signbit(number));
        // Error codes stay in 0..49: kind 4 gives 28 and kind 10 gives 70 % 50 = 20.
        case 4: return TCellValue::CreateError(std::int32_t(std::uint32_t(kind) * 7 % 50));
        default: return TCellValue::CreateEmpty();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Under 9 bytes there is no value and flag byte; inputs over 4096 bytes are skipped.
    if (size < 9 || size > 4096) return 0;
    double number;
    std::memcpy(&number, data, 8);
    const std::uint8_t flags = data[8];
    data += 9;
    size -= 9;
    std::u16string format;
    if (flags & 0x80) {
        // Bit 0x80 reads little-endian pairs, so bytes 0x41 0x00 give 'A'; a trailing odd byte is
        // dropped.
        for (std::size_t i = 0; i + 1 < size; i += 2) format += char16_t(data[i] | data[i + 1] << 8);
    } else {
        // Otherwise each byte is one unit, so 0xE9 becomes U+00E9.
        for (std::size_t i = 0; i < size; ++i) format += char16_t(data[i]);
    }
    TFuzzWorkbook workbook((flags & 0x10) != 0, (flags & 0x20) != 0);
    const TCellValue value = ValueOf(flags & 0x0F, number, format);
    try {
        TUIColor colour{};
        TRichString text;
        bool showsTime = false, showsDate = false;
        // Bit 0x40 passes no workbook, so the formatter also runs without one.
        TVrzNumberFormat::FormatValueEx(value, format, colour, text, showsTime, showsDate,
                                        (flags & 0x40) ? nullptr : &workbook);
    } catch (const EVevaRuzException&) {
    }
    return 0;
}
