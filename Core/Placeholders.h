#pragma once
// Fills numbered placeholders "{0}", "{1:X4}", ... the way every numbered message does.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "Core/FormatArg.h"

namespace tabulor {

struct TFormatSettings;

// "{n}" takes argument n, "{}" argument 0, "{n:spec}" formats it with spec: integers take
// "X"/"x" plus a minimum digit count for hexadecimal, floats take a custom number format.
// There is no escape for braces; an invalid placeholder drops its "{" and the rest of it
// stays as ordinary text. Floats use the current format settings.
std::u16string FormatPlaceholders(std::u16string_view format, std::span<const TFormatArg> args);
std::u16string FormatPlaceholders(std::u16string_view format, std::initializer_list<TFormatArg> args);

// Text of one argument as a placeholder without spec shows it.
std::u16string FormatArgText(const TFormatArg& arg);

}  // namespace tabulor
