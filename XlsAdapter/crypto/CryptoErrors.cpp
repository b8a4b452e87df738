#include "XlsAdapter/crypto/CryptoErrors.h"

#include <stdexcept>
#include <string>

namespace tabulor {

// Stand-in until the numbered reader errors exist; only the number matters to callers.
[[noreturn]] void RaiseCryptoError(CryptoError error)
{
    throw std::runtime_error("reader error " + std::to_string(int(error)));
}

} // namespace tabulor
