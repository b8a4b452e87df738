#pragma once
// What a run without a window makes of its arguments before it starts: whether there is anything
// to do, the usage text when there is not, and the arguments that are no option of ours.
#include <string>
#include <vector>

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

// For a key that is no option of ours but looks like one mistyped ("-C", "--c", "-SEP"), the
// hint " (did you mean -c?)"; empty otherwise.
std::string OptionHint(const std::string& key);

}  // namespace tabulor
