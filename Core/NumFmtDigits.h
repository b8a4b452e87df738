#pragma once
// The digit part of a numeric section: digit placeholders "0", "#" and "?", grouping and
// scaling commas, percent, scientific exponents and fractions, with the literal text between
// them. Compiled once per format; rendered per value.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Core/FormatSettings.h"

namespace tabulor {

// A growable list of template positions.
using UInt32List = std::vector<uint32_t>;

// The placeholders of one number part (mantissa or exponent).
struct TDigitCollection {
  UInt32List Positions;            // template positions of the placeholders, in order
  int IntegerCount = -1;           // placeholders before the decimal point; -1 until known
  uint32_t DecimalPos = 0;         // template position of the decimal separator
};

struct TDigitTemplate {
  std::u16string Tmpl;             // literal text with the placeholders left in place
  TDigitCollection Mantissa;
  TDigitCollection Exponent;
  int ExpPos = -1;                 // template position of the "E"; -1 without exponent
  bool MinusOnly = false;          // "E-": no sign for positive exponents
  int PercentCount = 0;
  int CommaDivs = 0;               // each trailing comma divides by 1000
  bool Grouping = false;
  char16_t ThousandSeparator = 0;  // from the section settings in force at the end
  bool HasPlaceholders() const { return !Mantissa.Positions.empty() || !Exponent.Positions.empty(); }
};

struct TFraction {
  bool HasInteger = false;
  double FixedDenominator = -1;
  double MaxDenominator = 9;
  int PercentCount = 0;
  TDigitTemplate IntPiece, NumPiece, DenPiece, Suffix;
  bool HasSuffix = false;
};

struct TDigitPart {
  bool IsFraction = false;
  TDigitTemplate Number;
  TFraction Fraction;
};

// Compiles the rest of section text t from pos. False when the rest holds no digit
// placeholder (nothing is consumed then). Locale tags on the way update s.
bool CompileDigitPart(std::u16string_view t, size_t pos, TFormatSettings& s, TDigitPart& out);

// Appends the magnitude of x as the part shows it. False when the value cannot be shown
// (not finite, or overflowing after percent scaling): the caller shows the overflow text.
bool RenderDigitPart(const TDigitPart& part, double x, std::u16string& out);

// The text shown for values that overflow a number format.
inline constexpr std::u16string_view kNumOverflowText = u"#NUM!";

}  // namespace tabulor
