#pragma once
// Custom number format of placeholder arguments: "0.00", "#,##0.###", "0.0E+00", up to three
// sections (positive; negative; zero), quoted literals.
#include <string>
#include <string_view>

namespace tabulor {

struct TFormatSettings;

std::u16string FormatFloatCustom(double x, std::u16string_view format, const TFormatSettings& settings);

}  // namespace tabulor
