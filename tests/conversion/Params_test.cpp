#include "conversion/Params.h"

#include <gtest/gtest.h>

namespace tabulor {
namespace {

TEST(Params, KeysValuesAndBits)
{
    TParams p;
    p.Parse({"/data/in.csv", "-dcv:/out/x.dcv", "-c", "-C", "-sep:sc", "-sep:tb", "-rws:0,1,a",
             "-dtf:1DD.MM.YYYY HH:NN:SS", "-unknown:1", ":odd"});
    EXPECT_EQ(p.GetParamValue("-dcv"), "/out/x.dcv");
    EXPECT_EQ(p.GetParamValue("-sep"), "sc");  // the first of two wins
    EXPECT_EQ(p.GetParamValue("-c"), "");
    EXPECT_EQ(p.GetParamValue("-DTF"), "1DD.MM.YYYY HH:NN:SS");  // only the first ':' splits
    EXPECT_EQ(p.GetParamValue("-rws"), "0,1,a");
    EXPECT_EQ(p.GetParamValue(""), "odd");
    EXPECT_EQ(p.GetParamValue("-m"), "");
    EXPECT_EQ(p.param_flags, pfOutput | pfContinue | pfSeparator | pfRows | pfDateTimeFormat);
    EXPECT_EQ(p.Items().size(), 10u);
    EXPECT_EQ(p.Items()[0].first, "/data/in.csv");
}

TEST(Params, CaseOfKeysAndWindowsPaths)
{
    TParams p;
    p.Parse({"in.csv", "-C", "-dcv:D:\\out\\x.dcv"});
    EXPECT_EQ(p.param_flags, static_cast<std::uint32_t>(pfOutput));  // "-C" sets no bit
    EXPECT_EQ(p.GetParamValue("-c"), "");
    EXPECT_EQ(p.GetParamValue("-dcv"), "D:\\out\\x.dcv");
}

// An option that needs a value and has none counts as not given, so that a run names it; a later
// one with a value still counts.
TEST(Params, OptionsWithoutTheirValueAreNotGiven)
{
    TParams p;
    p.Parse({"in.csv", "-c", "-dtf:", "-sdc", "-rws:", "-sep:", "-dcv:", "-dcv:/out/x.dcv", "-e:"});
    EXPECT_EQ(p.param_flags, pfContinue | pfOutput | pfExit);
    EXPECT_EQ(p.GetParamValue("-dtf"), "");
    EXPECT_EQ(p.GetParamValue("-dcv"), "/out/x.dcv");
}

TEST(Params, SingleArgumentIsNotParsed)
{
    TParams p;
    p.Parse({"-c"});
    EXPECT_EQ(p.param_flags, 0u);
    EXPECT_EQ(p.GetParamValue("-c"), "");
    EXPECT_TRUE(p.Items().empty());
}

TEST(Params, FolderRunNeverOpensTheViewer)
{
    TParams p;
    p.Parse({"/data/", "-f", "-m", "-e"});
    EXPECT_TRUE(p.Has(pfFolder));
    EXPECT_FALSE(p.Has(pfPlotvue));
    EXPECT_TRUE(p.Has(pfExit));
    p.Clear(pfExit);
    EXPECT_FALSE(p.Has(pfExit));
}

}  // namespace
}  // namespace tabulor
