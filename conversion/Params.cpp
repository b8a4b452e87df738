#include "conversion/Params.h"

#include "platform/AsciiText.h"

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
        if (SameTextAscii(k, key))
            return item.value;
    return {};
}

}  // namespace tabulor
