#pragma once
// Spreadsheet serial day numbers in the 1900 and 1904 date systems, and the date-time value
// (days since 30 December 1899, time of day as the fraction). The 1900 system keeps the
// spreadsheet's fictitious 29 February 1900: serials 59 and 60 both read as 28 February.
namespace tabulor {

using TDateTime = double;

inline constexpr double MinDateTime = -657435.0;
inline constexpr double MaxDateTime = 2958466.0;

// Raise core error 5 ("Date", value, MinDateTime, MaxDateTime) when the result would not lie
// strictly between MinDateTime and MaxDateTime.
TDateTime SerialToDateTime(bool dates1904, double serial);
double DateTimeToSerial(bool dates1904, TDateTime value);

// False and value 0 when out of range.
bool TrySerialToDateTime(bool dates1904, double serial, TDateTime& value);
// False and the unconverted input when out of range.
bool TryDateTimeToSerial(bool dates1904, TDateTime value, double& serial);
bool IsValidSerial(bool dates1904, double serial);

// direction +1: serial to date-time; -1: date-time to serial. NaN is out of range.
bool SerialConversionOutOfRange(bool dates1904, int direction, double value);

}  // namespace tabulor
