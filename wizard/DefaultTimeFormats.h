#pragma once
// The date-time format list of a first start, before the user has a "timeformat.lst" of their
// own: the formats the help pages and the README teach, and the ISO form workbooks often show.
#include <string>
#include <vector>

namespace tabulor {

inline std::vector<std::string> DefaultTimeFormats()
{
    return {
        "1DD.MM.YYYY HH:NN:SS",
        "1DD.MM.YYYY HH:NN:SS.ZZZ",
        "1DD.MM.YYYY HH:NN",
        "2DD.MM.YYYY#3HH:NN:SS",
        "2DD.MM.YYYY#3HH:NN:SS,ZZZ",
        "1YYYY-MM-DD HH:NN:SS",
        "1MM/DD/YYYY HH:NN:SS",
    };
}

}  // namespace tabulor
