/*
 * Turns the program's arguments into flag bits and an ordered list of key and value pairs. Parse
 * sets the flags once, and GetParamValue scans the kept list later; flags need the key's exact
 * case, while values match it ignoring ASCII case.
 */
#include "conversion/Params.h"

#include "platform/AsciiText.h"

namespace tabulor {

namespace {
struct KnownKey {
    std::string_view key;
    TParamFlag flag;
    bool takesValue;
};
constexpr KnownKey kKnownKeys[] = {
    {"-c", pfContinue, false},      {"-sep", pfSeparator, true}, {"-dtf", pfDateTimeFormat, true},
    {"-sdc", pfDataColumns, true},  {"-rws", pfRows, true},      {"-dcv", pfOutput, true},
    {"-m", pfPlotvue, false},       {"-e", pfExit, false},       {"-f", pfFolder, false},
};

}  // namespace

void TParams::Parse(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return;
    for (const std::string& arg : args) {
        // Only the first colon splits, so "-dcv:C:\out" gives key "-dcv" and value "C:\out".
        std::size_t colon = arg.find(':');
        std::string key = colon == std::string::npos ? arg : arg.substr(0, colon);
        std::string value = colon == std::string::npos ? std::string() : arg.substr(colon + 1);
        // "-dtf:" says no more than a missing "-dtf": both are told to give the value.
        for (const KnownKey& k : kKnownKeys)
            if (k.key == key && (!k.takesValue || !value.empty()))
                param_flags |= k.flag;
        // Unknown keys and repeated keys are kept too; GetParamValue returns the first of them
        // that has a value.
        items_.push_back({std::move(key), t_paramItem{std::move(value)}});
    }
    if (Has(pfFolder))
        Clear(pfPlotvue);
}

std::string TParams::GetParamValue(std::string_view key) const
{
    for (const auto& [k, item] : items_)
        if (SameTextAscii(k, key) && !item.value.empty())
            return item.value;
    return {};
}

}  // namespace tabulor
