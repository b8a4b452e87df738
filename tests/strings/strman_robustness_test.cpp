// Random and hostile inputs: every operation either answers or raises one of the class's
// errors; none reads out of bounds (run under the sanitizers) or loops without end.

#include "strings/StrMan.h"

#include "Core/Stream.h"

#include <gtest/gtest.h>

#include <random>

using namespace tabulor;

namespace {

// Shared manager reference used by every fuzz loop below.
const TStringManager& SM = StringManager;

// Builds a string of 0 to maxLen characters, each drawn from the alphabet; the alphabet must not
// be empty, as its size is a modulus.
std::string Random(std::mt19937& rng, std::string_view alphabet, std::size_t maxLen)
{
    std::string s(rng() % (maxLen + 1), ' ');
    for (char& c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

}  // namespace

TEST(StrManRobustness, FormatterNeverEscapes)
{
    // Fixed seeds give every run the same inputs, so a failure reproduces.
    std::mt19937 rng(101);
    const std::vector<TStrArg> args{TStrArg(1), TStrArg("s"), TStrArg(2.5), TStrArg('c'), TStrArg(-7)};
    for (int k = 0; k < 5000; ++k) {
        const std::string format = Random(rng, "%%%dsxufegnmpc*.-:0123456789 ab", 12);
        try {
            // Passes the first 0 to 5 arguments; only EStringManagerError may escape the call, and
            // any other exception fails the test.
            SM.Str(format, std::span<const TStrArg>(args.data(), rng() % (args.size() + 1)));
        } catch (const EStringManagerError&) {
        }
    }
}

TEST(StrManRobustness, ParsersOfTextAndSets)
{
    std::mt19937 rng(102);
    for (int k = 0; k < 5000; ++k) {
        const std::string s = Random(rng, "#.,0123456789 ab\x01\xff", 14);
        try {
            SM.VisualStrToCharSet(s);
        } catch (const ERangeError&) {
        }
        // ToI, ToF and ToC have no handler, so they must answer every such input without throwing.
        SM.ToI(s);
        SM.ToF(s);
        SM.ToC(s);
        try {
            SM.ToL(s);
        } catch (const ERangeError&) {
        }
        try {
            SM.ToI64(s);
        } catch (const EConvertError&) {
        }
        try {
            // BaseVal may raise either the manager's own error or a range error.
            SM.BaseVal(s, "0123456789");
        } catch (const EStringManagerError&) {
        } catch (const ERangeError&) {
        }
    }
}

TEST(StrManRobustness, NestingSearchesTerminate)
{
    std::mt19937 rng(103);
    for (int k = 0; k < 5000; ++k) {
        const std::string s = Random(rng, "(()<>ab", 20);
        const std::string open = Random(rng, "(<a", 3), close = Random(rng, ")>a", 3);
        // Starts run from -5 to 24, so negative and past-the-end values are covered.
        int start = static_cast<int>(rng() % 30) - 5, end = 0;
        const int r = SM.PosBetween(open, close, s, start, end, rng() % 2 == 0);
        if (r > 0) {
            // start is updated by the call, and end may sit one before it when the content is
            // empty.
            EXPECT_GE(end, start - 1);
            EXPECT_LE(end, static_cast<int>(s.size()));
        }
        start = static_cast<int>(rng() % 30) - 5;
        const int rr = SM.PosBetweenRev(open, close, s, start, end, false);
        if (rr > 0) {
            EXPECT_GE(end, start - 1);
            EXPECT_LE(end, static_cast<int>(s.size()));
        }
        SM.Between(s.empty() ? '(' : s[0], ')', s, static_cast<int>(rng() % 10));
        SM.Mid(open, close, s, static_cast<int>(rng() % 10) - 2);
    }
}

TEST(StrManRobustness, StreamStringsFromRandomBytes)
{
    std::mt19937 rng(104);
    for (int k = 0; k < 3000; ++k) {
        // Byte values are 0 to 7 or 0xff, with 0xff about one draw in four.
        std::vector<std::uint8_t> bytes(rng() % 12);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0xff : rng() % 8);
        TMemoryStream m(bytes);
        try {
            // The loop ends only if each StreamRead advances the position or throws EReadError; no
            // string read can be longer than the bytes it came from.
            while (m.Position() < m.Size())
                EXPECT_LE(SM.StreamRead(m).size(), bytes.size());
        } catch (const EReadError&) {
        }
    }
}
