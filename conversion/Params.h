#pragma once
// Command-line options: every argument is a key, optionally followed by ':' and a value.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulor {

// Bits of TParams::param_flags, one per known key.
enum TParamFlag : std::uint32_t {
    pfContinue = 1,        // "-c": run every step without stopping
    pfSeparator = 2,       // "-sep"
    pfDateTimeFormat = 4,  // "-dtf"
    pfDataColumns = 8,     // "-sdc"
    pfRows = 16,           // "-rws"
    pfOutput = 32,         // "-dcv"
    pfPlotvue = 64,        // "-m"
    pfExit = 128,          // "-e"
    pfFolder = 256,        // "-f"
};

struct t_paramItem {
    std::string value;
};

class TParams {
public:
    // `args` are the program's arguments without the program name. Nothing is read with fewer
    // than two. "-f" clears "-m", since a folder run never opens the viewer.
    void Parse(const std::vector<std::string>& args);

    // The value of the first option whose key matches ignoring ASCII case and that has one;
    // empty when none. An option that needs a value ("-dtf", "-sdc", "-rws", "-sep", "-dcv") sets
    // its flag only when it has one.
    std::string GetParamValue(std::string_view key) const;

    bool Has(TParamFlag flag) const { return (param_flags & flag) != 0; }
    void Set(TParamFlag flag) { param_flags |= flag; }
    void Clear(TParamFlag flag) { param_flags &= ~static_cast<std::uint32_t>(flag); }

    const std::vector<std::pair<std::string, t_paramItem>>& Items() const { return items_; }

    std::uint32_t param_flags = 0;

private:
    std::vector<std::pair<std::string, t_paramItem>> items_;
};

}  // namespace tabulor
