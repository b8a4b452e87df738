#pragma once
// What a run without a window makes of its arguments before it starts: whether there is anything
// to do, the usage text when there is not, and the arguments that are no option of ours.
#include <string>
#include <vector>

#include "conversion/Params.h"

namespace tabulor {

// The usage text; the README's option table is this text.
extern const char* const kUsageText;

// Whether "-h" or "--help" is among the arguments: the usage text is printed, with or without a
// display, and nothing else is done.
bool AsksForHelp(const std::vector<std::string>& args);

// Whether an unattended run has work: "-c" or "-f" among at least two arguments, and neither
// "-h" nor "--help" anywhere. `args` are the program's arguments without its name.
bool HeadlessHasWork(const std::vector<std::string>& args);

// The keys (the text before the first ':') of the arguments after the first that are no option
// of ours, in command-line order.
std::vector<std::string> UnknownOptions(const std::vector<std::string>& args);

// The options that a run without a display needs and `params` lacks or gives without a value,
// in the usage text's order: -sep (for a text input only), -dtf, -sdc, -rws and -dcv.
std::vector<std::string> MissingUnattendedOptions(const TParams& params, bool textInput);

// One sentence that asks for every option of `keys` (MissingUnattendedOptions), each with what
// it gives: "Missing options: give -sep:SEP (column separator), ... and -dcv:PATH (output
// file), as the window cannot ask for them without a display."
std::string MissingOptionsText(const std::vector<std::string>& keys);

// Why a run without a display has no work (HeadlessHasWork), as one line: what is missing for an
// unattended conversion of the first argument (a relative one taken from `currentDir`), every
// missing option named. Empty when help was asked for.
std::string WhyNoHeadlessWork(const std::vector<std::string>& args, const std::string& currentDir);

// For a key that is no option of ours but looks like one mistyped ("-C", "--c", "-SEP"), the
// hint " (did you mean -c?)"; empty otherwise.
std::string OptionHint(const std::string& key);

}  // namespace tabulor
