#include "conversion/CommandLine.h"

#include <algorithm>
#include <string_view>

namespace tabulor {

const char* const kUsageText =
    "usage: tabulor [FILE | FOLDER] [OPTION...]\n"
    "\n"
    "Options are read only when there are at least two arguments; each is a key,\n"
    "optionally followed by ':' and a value. Keys are case-sensitive.\n"
    "\n"
    "  -c            run every step without stopping: Continue after opening, in the\n"
    "                separator dialog and, with -rws, on the settings page\n"
    "  -sep:SEP      separator of a text file: sc semicolon, cm comma, sp space,\n"
    "                spms space with runs of blanks as one, tb tabulator\n"
    "  -dtf:FORMAT   the date-time column(s) and format, e.g. \"-dtf:1DD.MM.YYYY HH:NN:SS\"\n"
    "                or -dtf:2DD.MM.YYYY#3HH:NN (date and time in two columns)\n"
    "  -sdc:COLUMNS  the data columns, e.g. -sdc:2-5 or -sdc:2,4-6,9- (up to column 255)\n"
    "  -rws:D,F,L    description row, first row and last row (a: the table's last row)\n"
    "  -dcv:PATH     the output file: a path, a folder and a name, or * for the input's\n"
    "                name with .dcv (-dcv:*, -dcv:/out/*); a missing folder is created;\n"
    "                the input file itself is never overwritten\n"
    "  -m            open the result in Plotvue\n"
    "  -e            close after a successful conversion, without the \"saved\" message\n"
    "  -f            convert every .csv file of the FOLDER given first\n"
    "  -h, --help    print this text\n"
    "\n"
    "A workbook converts its first sheet. Without a display a run needs -c (or -f),\n"
    "-sep for a text file, -dtf, -sdc, -rws and -dcv; every failure is printed on\n"
    "standard error with its file, and the exit status is 0 only when every file was\n"
    "written (1 when one failed, 2 when there was nothing to do).\n";

namespace {

constexpr std::string_view kOptionKeys[] = {"-c", "-sep", "-dtf", "-sdc", "-rws",
                                            "-dcv", "-m", "-e", "-f", "-h", "--help"};

std::string_view KeyOf(std::string_view arg)
{
    return arg.substr(0, std::min(arg.find(':'), arg.size()));
}

bool IsHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

// The key in lower case without its leading dashes.
std::string BareKey(std::string_view key)
{
    std::size_t dashes = key.find_first_not_of('-');
    std::string bare(dashes == std::string_view::npos ? std::string_view() : key.substr(dashes));
    for (char& c : bare)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return bare;
}

}  // namespace

std::string OptionHint(const std::string& key)
{
    const std::string bare = BareKey(key);
    if (bare.empty())
        return {};
    for (std::string_view known : kOptionKeys)
        if (BareKey(known) == bare)
            return " (did you mean " + std::string(known) + "?)";
    return {};
}

bool AsksForHelp(const std::vector<std::string>& args)
{
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return IsHelp(a); });
}

bool HeadlessHasWork(const std::vector<std::string>& args)
{
    if (AsksForHelp(args))
        return false;
    if (args.size() < 2)
        return false;
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return KeyOf(a) == "-c" || KeyOf(a) == "-f"; });
}

std::vector<std::string> UnknownOptions(const std::vector<std::string>& args)
{
    std::vector<std::string> unknown;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view key = KeyOf(args[i]);
        if (std::find(std::begin(kOptionKeys), std::end(kOptionKeys), key) == std::end(kOptionKeys))
            unknown.emplace_back(key);
    }
    return unknown;
}

}  // namespace tabulor
