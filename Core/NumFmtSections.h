#pragma once
// A number format split into its (at most four) sections, with the conditions that choose among
// them: "[>100]0;0", "0.00;(0.00);-;@".

#include <array>
#include <string>
#include <string_view>

namespace tabulor {

struct TResultCondition {
  bool Valid = false;
  char Op = 0;  // '<', 'l' (<=), '=', 'n' (<>), '>', 'g' (>=)
  double Threshold = 0;
  bool DropMinusIfMatched = false;
  bool DropMinusOtherwise = false;
  bool Holds(double x) const;
};

// Reads a condition from text just after a "[" ("<=10]..."). Sets Valid when it is one.
TResultCondition ParseFormatCondition(std::u16string_view afterBracket);

struct TFormatSection {
  std::u16string Text;
  int ConditionPos = 0;  // position just after the "[" of the section's condition; 0: none
  TResultCondition Condition;
};

struct TSelectedSection {
  bool Found = false;
  bool DropMinus = false;
  int Index = -1;
};

class TFormatSections {
 public:
  explicit TFormatSections(std::u16string_view format);

  int Count() const { return Count_; }
  const TFormatSection& Section(int i) const { return Sections_[i]; }
  TSelectedSection SelectSection(double x) const;
  bool HasOwnTextSection() const;
  // The section that renders strings: the fourth when there are four, else the first.
  const std::u16string& TextSection() const { return Sections_[Count_ == 4 ? 3 : 0].Text; }

 private:
  std::array<TFormatSection, 4> Sections_;
  int Count_ = 0;
};

}  // namespace tabulor
