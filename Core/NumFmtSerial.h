#pragma once
// Serial day numbers of both date systems as the number format engine needs them.
// TODO(core serial dates): replace with the shared serial date functions once they land.

namespace tabulor::numfmt_serial {

inline constexpr double kMinDateTime = -657435.0;
inline constexpr double kMaxDateTime = 2958466.0;

inline bool OutOfRange(bool dates1904, int direction, double v) {
  if (!(v <= kMaxDateTime + 2924) || !(v >= kMinDateTime - 2924)) return true;
  double s;
  if (dates1904) s = v + direction * 1462.0;
  else s = v < 60 ? v + direction : v;
  return !(s > kMinDateTime && s < kMaxDateTime);
}

inline bool IsValidSerial(bool dates1904, double serial) { return !OutOfRange(dates1904, 1, serial); }

inline bool TrySerialToDateTime(bool dates1904, double serial, double& dt) {
  if (OutOfRange(dates1904, 1, serial)) { dt = 0; return false; }
  if (dates1904) dt = serial + 1462;
  else dt = serial < 60 ? serial + 1 : serial;
  return true;
}

inline bool TryDateTimeToSerial(bool dates1904, double dt, double& serial) {
  if (OutOfRange(dates1904, -1, dt)) { serial = dt; return false; }
  if (dates1904) serial = dt - 1462;
  else serial = (dt > 1 && dt < 60) ? dt - 1 : dt;
  return true;
}

}  // namespace tabulor::numfmt_serial
