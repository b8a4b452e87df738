/*
 * Converts between spreadsheet serial day numbers and date-time values in either date system.
 * SerialConversionOutOfRange decides validity for every entry point. The Try functions then apply
 * the pure shift. The plain functions raise a core range error carrying the original input when
 * the conversion fails.
 */
#include "Core/SerialDates.h"

#include "Core/Messages.h"

namespace tabulor {

namespace {
// The number of days between serial 0 of the 1904 system and date-time 0: serial 0 there becomes
// date-time 1462.
constexpr double kDays1904 = 1462.0;

double ToDateTime(bool dates1904, double serial) {
    if (dates1904) return serial + kDays1904;
    // Serials below 60 move up one day. So serials 59 and 60 both give date-time 60, and serial 61
    // gives 61.
    return serial < 60 ? serial + 1 : serial;
}

double ToSerial(bool dates1904, double value) {
    if (dates1904) return value - kDays1904;
    // Only values strictly between 1 and 60 move down one day. The value 60 stays 60, and values
    // at or below 1 pass through unchanged.
    return value > 1 && value < 60 ? value - 1 : value;
}

[[noreturn]] void RaiseDateRange(double value) {
    RaiseCoreError(CoreErr::ValueNotInRange, u"Date", value, MinDateTime, MaxDateTime);
}
}  // namespace

bool SerialConversionOutOfRange(bool dates1904, int direction, double value) {
    // This coarse bound rejects NaN and infinities, because every comparison with NaN is false.
    if (!(value <= MaxDateTime + 2924 && value >= MinDateTime - 2924)) return true;
    double shifted = value;
    if (dates1904) shifted += direction * kDays1904;
    else if (value < 60) shifted += direction;
    // The shifted value must lie strictly inside the limits. For example, in the 1904 system,
    // direction -1 with value MinDateTime + 1000 shifts to 462 below the minimum and is rejected.
    return !(shifted > MinDateTime && shifted < MaxDateTime);
}

bool IsValidSerial(bool dates1904, double serial) { return !SerialConversionOutOfRange(dates1904, 1, serial); }

bool TrySerialToDateTime(bool dates1904, double serial, TDateTime& value) {
    if (SerialConversionOutOfRange(dates1904, 1, serial)) {
        value = 0;
        return false;
    }
    value = ToDateTime(dates1904, serial);
    return true;
}

bool TryDateTimeToSerial(bool dates1904, TDateTime value, double& serial) {
    if (SerialConversionOutOfRange(dates1904, -1, value)) {
        serial = value;
        return false;
    }
    serial = ToSerial(dates1904, value);
    return true;
}

TDateTime SerialToDateTime(bool dates1904, double serial) {
    TDateTime v = 0;
    if (!TrySerialToDateTime(dates1904, serial, v)) RaiseDateRange(serial);
    return v;
}

double DateTimeToSerial(bool dates1904, TDateTime value) {
    double s = 0;
    if (!TryDateTimeToSerial(dates1904, value, s)) RaiseDateRange(value);
    return s;
}

}  // namespace tabulor
