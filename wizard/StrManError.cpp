/*
 * Turns a range failure of the string utilities into a std::out_of_range.
 */
#include "wizard/StrManError.h"

#include <stdexcept>

namespace tabulor {

void RaiseStrManRangeError(const std::string& what)
{
    throw std::out_of_range(what);
}

}  // namespace tabulor
