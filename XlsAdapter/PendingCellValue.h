/*
 * Defines minimal cell and formula value types: TCellValue is a tagged value holding a number,
 * rich text or a formula with its result, and TSingleFormulaValue holds the kinds a formula result
 * can take. The static Create functions set Kind together with the payload, and booleans and error
 * codes are kept in the Number field as doubles. ToFormulaValue maps a cell onto formula value
 * kinds.
 */
#pragma once
// TEMPORARY stand-in for the cell value types of Core (TCellValue and friends), which have not
// landed yet. Replace every include of this header by "XlsAdapter/PendingCellValue.h" and delete it as soon
// as they do. Kept in its own namespace so that it can never be confused with the real types.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tabulor {
class TWorkbookGlobals;
namespace pending_values {

// True only for the seven codes listed; any other value, negatives included, gives false.
inline bool IsFormulaErrorCode(int32_t code) {
  return code == 0 || code == 7 || code == 15 || code == 23 || code == 29 || code == 36 || code == 42;
}

// One formatting run: the character where it starts and the font index it uses. The defaulted ==
// compares both fields.
struct TRTFRun {
  int32_t FirstChar = 0;
  int32_t FontIndex = 0;
  bool operator==(const TRTFRun&) const = default;
};

struct TRichString {
  std::u16string Value;
  std::vector<TRTFRun> RTFRuns;
  TRichString() = default;
  explicit TRichString(std::u16string v) : Value(std::move(v)) {}
  // Reads runs as 4-byte little-endian records, first character then font index. For example,
  // bytes {0x10, 0x01, 2, 0} give FirstChar 272 and FontIndex 2. A trailing record shorter than 4
  // bytes is ignored.
  static TRichString CreateFromBiff8Runs(const std::u16string& text, const std::vector<uint8_t>& runs,
                                         const TWorkbookGlobals*) {
    TRichString r(text);
    for (size_t i = 0; i + 4 <= runs.size(); i += 4)
      r.RTFRuns.push_back({runs[i] | runs[i + 1] << 8, runs[i + 2] | runs[i + 3] << 8});
    return r;
  }
};

// Number carries numbers, booleans as 1 or 0, and error codes; Text is filled only for strings.
struct TSingleFormulaValue {
  enum class K { Empty, Number, DateTime, StringValue, Boolean, Error, MissingArg };
  K Kind = K::Empty;
  double Number = 0;
  std::u16string Text;
  static TSingleFormulaValue CreateNumber(double x) { return {K::Number, x, {}}; }
  static TSingleFormulaValue CreateString(std::u16string s) { return {K::StringValue, 0, std::move(s)}; }
  static TSingleFormulaValue CreateBoolean(bool b) { return {K::Boolean, b ? 1.0 : 0.0, {}}; }
  static TSingleFormulaValue CreateError(int32_t c) { return {K::Error, static_cast<double>(c), {}}; }
  bool IsEmpty() const { return Kind == K::Empty; }
  bool IsNumber() const { return Kind == K::Number; }
  bool IsDateTime() const { return Kind == K::DateTime; }
  bool IsString() const { return Kind == K::StringValue; }
  bool IsBoolean() const { return Kind == K::Boolean; }
  bool IsError() const { return Kind == K::Error; }
  bool IsMissingArg() const { return Kind == K::MissingArg; }
};

struct TFormulaSpan {
  static TFormulaSpan CreateOneCell() { return {}; }
};

struct TFormula {
  TFormula(std::u16string text, TSingleFormulaValue result, TFormulaSpan) : Text(std::move(text)), Result(std::move(result)) {}
  std::u16string Text;
  TSingleFormulaValue Result;
};

// Kind decides which field is meaningful. Number serves numbers, booleans (1/0) and error codes,
// while Text serves strings and, for formulas, the formula text.
class TCellValue {
 public:
  enum class K { Empty, Number, DateTime, StringValue, Boolean, Error, Formula };
  K Kind = K::Empty;
  double Number = 0;
  TRichString Text;
  TSingleFormulaValue FormulaResult;

  static TCellValue CreateNumber(double x) { TCellValue v; v.Kind = K::Number; v.Number = x; return v; }
  static TCellValue CreateString(std::u16string s) { TCellValue v; v.Kind = K::StringValue; v.Text = TRichString(std::move(s)); return v; }
  static TCellValue CreateRichString(TRichString s) { TCellValue v; v.Kind = K::StringValue; v.Text = std::move(s); return v; }
  static TCellValue CreateBoolean(bool b) { TCellValue v; v.Kind = K::Boolean; v.Number = b ? 1 : 0; return v; }
  static TCellValue CreateError(int32_t c) { TCellValue v; v.Kind = K::Error; v.Number = c; return v; }
  // The formula's text goes into Text, so AsString on a formula cell returns the formula, not its
  // result; the result is copied to FormulaResult.
  static TCellValue CreateFormula(const TFormula& f) {
    TCellValue v; v.Kind = K::Formula; v.Text = TRichString(f.Text); v.FormulaResult = f.Result; return v;
  }
  bool IsEmpty() const { return Kind == K::Empty; }
  bool IsNumber() const { return Kind == K::Number; }
  bool IsString() const { return Kind == K::StringValue; }
  bool IsBoolean() const { return Kind == K::Boolean; }
  bool IsError() const { return Kind == K::Error; }
  bool IsFormula() const { return Kind == K::Formula; }
  double AsNumber() const { return Number; }
  const TRichString& AsString() const { return Text; }
  bool AsBoolean() const { return Number != 0; }
  // Rounds the stored double back to an integer code, so 7.0 gives 7.
  int32_t AsError() const { return static_cast<int32_t>(std::nearbyint(Number)); }
  // Strings keep only their plain text here, so runs are lost. A formula yields its stored result,
  // and Empty and DateTime fall through to an empty value.
  TSingleFormulaValue ToFormulaValue() const {
    switch (Kind) {
      case K::Number: return TSingleFormulaValue::CreateNumber(Number);
      case K::StringValue: return TSingleFormulaValue::CreateString(Text.Value);
      case K::Boolean: return TSingleFormulaValue::CreateBoolean(Number != 0);
      case K::Error: return TSingleFormulaValue::CreateError(AsError());
      case K::Formula: return FormulaResult;
      default: return {};
    }
  }
};

}  // namespace pending_values
using pending_values::IsFormulaErrorCode;
using pending_values::TCellValue;
using pending_values::TFormula;
using pending_values::TFormulaSpan;
using pending_values::TRichString;
using pending_values::TRTFRun;
using pending_values::TSingleFormulaValue;
}  // namespace tabulor
