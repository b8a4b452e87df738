#include "conversion/Params.h"

namespace tabulor {

namespace {
struct KnownKey {
    std::string_view key;
    TParamFlag flag;
};
constexpr KnownKey kKnownKeys[] = {
    {"-c", pfContinue}, {"-sep", pfSeparator}, {"-dtf", pfDateTimeFormat},
    {"-sdc", pfDataColumns}, {"-rws", pfRows}, {"-dcv", pfOutput},
    {"-m", pfPlotvue}, {"-e", pfExit}, {"-f", pfFolder},
};

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}
}  // namespace

void TParams::Parse(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return;
    for (const std::string& arg : args) {
        std::size_t colon = arg.find(':');
        std::string key = colon == std::string::npos ? arg : arg.substr(0, colon);
        std::string value = colon == std::string::npos ? std::string() : arg.substr(colon + 1);
        for (const KnownKey& k : kKnownKeys)
            if (k.key == key)
                param_flags |= k.flag;
        items_.push_back({std::move(key), t_paramItem{std::move(value)}});
    }
    if (Has(pfFolder))
        Clear(pfPlotvue);
}

std::string TParams::GetParamValue(std::string_view key) const
{
    for (const auto& [k, item] : items_)
        if (EqualIgnoringAsciiCase(k, key))
            return item.value;
    return {};
}

}  // namespace tabulor
