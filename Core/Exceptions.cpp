/*
 * Keeps each exception message in UTF-16 and builds its UTF-8 copy once, for what().
 */
#include "Core/Exceptions.h"

#include "Core/Utf.h"

namespace tabulor {

EVevaRuzException::EVevaRuzException(std::u16string message)
    : message_(std::move(message)), utf8_(Utf16ToUtf8(message_)) {}

void RaiseRangeError(const std::u16string& what) { throw ERangeError(what); }

}  // namespace tabulor
