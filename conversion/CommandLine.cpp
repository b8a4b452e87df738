/*
 * Reads the argument list of a run without a window: whether help is asked for, whether there is
 * work, which keys are no option of ours, and, when there is no work, a one-line reason naming
 * what is still missing. A key is an argument's text before its first ':'; kOptionKeys holds the
 * known keys and kNeededOptions the ones an unattended conversion needs. MissingUnattendedOptions,
 * MissingOptionsText and WhyNoHeadlessWork all walk kNeededOptions, so every list they give
 * follows its order. OptionHint matches keys without dashes or case to suggest a known one.
 */
#include "conversion/CommandLine.h"

#include "platform/AppFolders.h"
#include "platform/AsciiText.h"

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
    // find gives npos when there is no ':', and the min turns that into the whole argument:
    // "-sep:sc" gives "-sep", "-c" gives "-c".
    return arg.substr(0, std::min(arg.find(':'), arg.size()));
}

bool IsHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

// The key in lower case without its leading dashes.
std::string BareKey(std::string_view key)
{
    // A key of dashes only has no first non-dash, so its bare key is empty and OptionHint offers
    // nothing; "--SEP" gives "sep".
    std::size_t dashes = key.find_first_not_of('-');
    std::string bare(dashes == std::string_view::npos ? std::string_view() : key.substr(dashes));
    for (char& c : bare)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return bare;
}

// The options an unattended run needs, with what each gives.
struct TNeededOption {
    const char* key;
    TParamFlag flag;
    const char* form;
    const char* gives;
};
// The order of this table is the order of the missing options in every message built from it.
constexpr TNeededOption kNeededOptions[] = {
    {"-sep", pfSeparator, "-sep:SEP", "column separator: sc, cm, sp, spms or tb"},
    {"-dtf", pfDateTimeFormat, "-dtf:FORMAT", "date-time format"},
    {"-sdc", pfDataColumns, "-sdc:COLUMNS", "data columns"},
    {"-rws", pfRows, "-rws:D,F,L", "description row, first row, last row"},
    {"-dcv", pfOutput, "-dcv:PATH", "output file"},
};

// "a", "a and b", "a, b and c".
std::string JoinedList(const std::vector<std::string>& items)
{
    std::string out;
    // For three items the prefixes are "", ", " and " and ", giving "a, b and c"; an empty list
    // gives an empty string.
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return out;
}

bool IsTextFileName(const std::string& name)
{
    // The extension is lower-cased first, so "DATA.CSV" counts as a text file.
    const std::string ext = AsciiLower(ExtractFileExt(name));
    return ext == ".csv" || ext == ".txt";
}

}  // namespace

std::vector<std::string> MissingUnattendedOptions(const TParams& params, bool textInput)
{
    std::vector<std::string> missing;
    for (const TNeededOption& o : kNeededOptions)
        if (!params.Has(o.flag) && (textInput || o.flag != pfSeparator))
            missing.emplace_back(o.key);
    return missing;
}

std::string MissingOptionsText(const std::vector<std::string>& keys)
{
    std::vector<std::string> asked;
    for (const TNeededOption& o : kNeededOptions)
        if (std::find(keys.begin(), keys.end(), o.key) != keys.end())
            asked.push_back(std::string(o.form) + " (" + o.gives + ")");
    return "Missing options: give " + JoinedList(asked) +
           ", as the window cannot ask for them without a display.";
}

std::string WhyNoHeadlessWork(const std::vector<std::string>& args, const std::string& currentDir)
{
    if (AsksForHelp(args))
        return {};
    const std::string noDisplay = "there is no display for the window";
    std::string first = args.empty() ? std::string() : args[0];
    // A relative first argument is joined to currentDir so that the folder and file checks look
    // where the run would; an empty one stays empty and names nothing.
    if (!first.empty() && first[0] != '/')
        first = IncludeTrailingDelimiter(currentDir) + first;
    const bool folder = DirectoryExists(first);
    // An option in the first place, where the file goes: nothing names what to convert.
    if (args.empty() || (args[0].rfind('-', 0) == 0 && !folder && !FileExists(first)))
        return noDisplay + " and no file to convert: give the file (or a folder, with -f) first, "
                           "then -c and the options that the window would ask for.";
    TParams params;
    params.Parse(args);
    const std::vector<std::string> missing =
        MissingUnattendedOptions(params, folder || IsTextFileName(first));
    std::string why = noDisplay + (folder ? ", so -f is needed to convert the folder's .csv files without it"
                                          : ", so -c is needed to convert without it");
    if (!missing.empty())
        why += "; missing too: " + JoinedList(missing);
    return why + ".";
}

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
    // With fewer than two arguments no option is read, so -c alone never makes work.
    if (args.size() < 2)
        return false;
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return KeyOf(a) == "-c" || KeyOf(a) == "-f"; });
}

std::vector<std::string> UnknownOptions(const std::vector<std::string>& args)
{
    std::vector<std::string> unknown;
    // The first argument is the file or folder and is skipped; the comparison is case-sensitive,
    // so "-C" is reported as unknown.
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view key = KeyOf(args[i]);
        if (std::find(std::begin(kOptionKeys), std::end(kOptionKeys), key) == std::end(kOptionKeys))
            unknown.emplace_back(key);
    }
    return unknown;
}

}  // namespace tabulor
