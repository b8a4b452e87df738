/*
 * Compares, searches, slices and case-maps UTF-16 text under integer modes. Modes 0 and 4 compare
 * by code unit, 1 and 5 ignore ASCII case, and 2 and 3 use an ICU collator for the default locale,
 * with 3 ignoring case. Searches and prefix tests never collate: they fold both texts per mode
 * with per-unit mappings that keep the length, so positions in the folded text are positions in
 * the original. Character helpers take ASCII or Latin-1 fast paths before calling ICU, and one
 * shared case-insensitive comparer serves hashed containers.
 */
#include "Core/TextHelpers.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

namespace tabulor {

namespace {

// Maps unit by unit, so the length never changes and surrogate units pass through unchanged.
std::u16string MapSimple(std::u16string_view s, bool upper) {
    std::u16string out(s);
    for (auto& c : out) c = upper ? ToUpperChar(c) : ToLowerChar(c);
    return out;
}

// Text as the mode compares it in searches and prefix tests.
std::u16string Folded(std::u16string_view s, int mode) {
    // Mode 3 folds case through the per-unit ICU mapping. Modes 0, 2 and 4 search by code unit, so
    // mode 2 searches stay case- and accent-sensitive.
    switch (mode) {
        case 1:
        case 5:
            return UpperCaseAscii(s);
        case 3:
            return MapSimple(s, true);
        default:
            return std::u16string(s);
    }
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// u16string_view::compare orders by code unit value, and Sign collapses its result to -1, 0 or 1.
int OrdinalCompare(std::u16string_view a, std::u16string_view b) { return Sign(a.compare(b)); }

int AsciiCaseCompare(std::u16string_view a, std::u16string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = AsciiUpperChar(a[i]), y = AsciiUpperChar(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // On a common prefix the shorter text sorts first, so "ab" precedes "ABC".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The user locale's collator; ICU collators are safe for concurrent const use.
const icu::Collator* UserCollator(bool ignoreCase) {
    // call_once builds both collators exactly once, even when several threads ask first. A failed
    // creation leaves its pointer null.
    static std::once_flag once;
    static std::unique_ptr<icu::Collator> caseSensitive, caseInsensitive;
    std::call_once(once, [] {
        // The C and POSIX locales mean US English here; ICU's POSIX collation would order
        // every capital before every small letter.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale("en", "US");
        UErrorCode err = U_ZERO_ERROR;
        caseSensitive.reset(icu::Collator::createInstance(locale, err));
        if (U_FAILURE(err)) caseSensitive.reset();
        err = U_ZERO_ERROR;
        caseInsensitive.reset(icu::Collator::createInstance(locale, err));
        if (U_FAILURE(err)) {
            caseInsensitive.reset();
        } else {
            // SECONDARY strength ignores case differences but still distinguishes accents.
            caseInsensitive->setStrength(icu::Collator::SECONDARY);
        }
    });
    return ignoreCase ? caseInsensitive.get() : caseSensitive.get();
}

int CollatorCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    const icu::Collator* c = UserCollator(ignoreCase);
    // Without a collator, case-insensitive comparison falls back to the code-unit order of the
    // per-unit uppercased texts.
    if (!c) return ignoreCase ? OrdinalCompare(MapSimple(a, true), MapSimple(b, true)) : OrdinalCompare(a, b);
    UErrorCode err = U_ZERO_ERROR;
    const UCollationResult r = c->compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                          static_cast<int32_t>(b.size()), err);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::u16string_view Clip(std::u16string_view s, std::ptrdiff_t start, std::ptrdiff_t count) {
    if (start < 0) start = 0;
    // A negative start clamps to 0, but count is not reduced. A negative count, or a start at or
    // past the end, gives an empty view, and substr cuts count to the remaining length. So
    // Clip("abcdef", -2, 3) gives "abc".
    if (count < 0 || static_cast<std::size_t>(start) >= s.size()) return {};
    return s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

std::ptrdiff_t Found(std::size_t p) { return p == std::u16string_view::npos ? -1 : static_cast<std::ptrdiff_t>(p); }

}  // namespace

bool SameTextMode(std::u16string_view s, std::u16string_view t, int mode) {
    // CompareTextMode returns 0 for unknown modes, so this guard keeps them from reading as equal.
    if (mode < 0 || mode > 5) return false;
    return CompareTextMode(s, t, mode) == 0;
}

int CompareTextMode(std::u16string_view s, std::u16string_view t, int mode) {
    switch (mode) {
        case 0:
        case 4:
            return OrdinalCompare(s, t);
        case 1:
        case 5:
            return AsciiCaseCompare(s, t);
        case 2:
            return CollatorCompare(s, t, false);
        case 3:
            return CollatorCompare(s, t, true);
        default:
            return 0;
    }
}

int CompareSubTextMode(std::u16string_view s, std::ptrdiff_t indexS, std::u16string_view t, std::ptrdiff_t indexT,
                       std::ptrdiff_t count, int mode) {
    // Both sides are clipped with the same count and then compared in full, so a shorter tail on
    // one side can still decide the order.
    return CompareTextMode(Clip(s, indexS, count), Clip(t, indexT, count), mode);
}

bool StartsWithText(std::u16string_view s, std::u16string_view prefix) { return s.starts_with(prefix); }

bool StartsWithTextMode(std::u16string_view s, std::u16string_view prefix, int mode) {
    // A prefix longer than s can never match. Folding only the prefix-length slice of s avoids
    // folding the rest of it.
    if (prefix.size() > s.size()) return false;
    return Folded(s.substr(0, prefix.size()), mode) == Folded(prefix, mode);
}

bool EndsWithTextMode(std::u16string_view s, std::u16string_view suffix, int mode) {
    // This check also keeps s.size() - suffix.size() from wrapping below zero.
    if (suffix.size() > s.size()) return false;
    return Folded(s.substr(s.size() - suffix.size()), mode) == Folded(suffix, mode);
}

std::ptrdiff_t IndexOfText(std::u16string_view s, std::u16string_view value, int mode) {
    return IndexOfTextFrom(s, value, 0, mode);
}

std::ptrdiff_t IndexOfTextFrom(std::u16string_view s, std::u16string_view value, std::ptrdiff_t start, int mode) {
    if (start < 0) start = 0;
    // A start equal to the length is still searched, so an empty value is found there; a start
    // beyond the length gives -1. Both texts are folded in full on each call.
    if (static_cast<std::size_t>(start) > s.size()) return -1;
    return Found(Folded(s, mode).find(Folded(value, mode), static_cast<std::size_t>(start)));
}

std::ptrdiff_t IndexOfTextOrdinal(std::u16string_view s, std::u16string_view value) { return Found(s.find(value)); }

std::ptrdiff_t LastIndexOfText(std::u16string_view s, std::u16string_view value, int mode) {
    // An empty value is found at the end, so the result is the length of s.
    return Found(Folded(s, mode).rfind(Folded(value, mode)));
}

std::ptrdiff_t IndexOfAnyChar(std::u16string_view s, std::u16string_view chars) {
    return Found(s.find_first_of(chars));
}

std::ptrdiff_t LastIndexOfAnyChar(std::u16string_view s, std::u16string_view chars, std::ptrdiff_t count) {
    // A count between 0 and the length limits the search to the first count units: in "a,b,c" with
    // count 3, the last comma found is at 1. A negative or larger count searches the whole text.
    if (count >= 0 && static_cast<std::size_t>(count) < s.size()) s = s.substr(0, static_cast<std::size_t>(count));
    return Found(s.find_last_of(chars));
}

std::u16string SubstringAt(std::u16string_view s, std::ptrdiff_t start, std::ptrdiff_t count) {
    return std::u16string(Clip(s, start, count));
}

std::u16string SubstringFrom(std::u16string_view s, std::ptrdiff_t start) {
    // Passing the full length as count is enough, because Clip lets substr cut it at the end.
    return std::u16string(Clip(s, start, static_cast<std::ptrdiff_t>(s.size())));
}

void DeleteText(std::u16string& s, std::ptrdiff_t start, std::ptrdiff_t count) {
    // Out-of-range or empty requests do nothing, and erase itself trims a count that runs past the
    // end.
    if (start < 0 || count <= 0 || static_cast<std::size_t>(start) >= s.size()) return;
    s.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

void InsertText(std::u16string& s, std::ptrdiff_t start, std::u16string_view t) {
    if (start < 0) start = 0;
    // The position is clamped into 0..length, so a start beyond the end appends.
    const std::size_t at = std::min(static_cast<std::size_t>(start), s.size());
    s.insert(at, t);
}

std::u16string ReplaceAllText(std::u16string_view s, std::u16string_view oldText, std::u16string_view newText) {
    // An empty oldText would match everywhere without advancing, so the text is returned
    // unchanged.
    if (oldText.empty()) return std::u16string(s);
    std::u16string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = s.find(oldText, pos);
        if (hit == std::u16string_view::npos) break;
        out.append(s.substr(pos, hit - pos));
        out.append(newText);
        // Matches are taken left to right without overlap: replacing "aa" by "b" in "aaa" gives
        // "ba".
        pos = hit + oldText.size();
    }
    out.append(s.substr(pos));
    return out;
}

std::vector<std::u16string> SplitText(std::u16string_view s, std::u16string_view separators) {
    std::vector<std::u16string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (separators.find(s[i]) != std::u16string_view::npos) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    // The tail after the last separator is always added. So k separators give k + 1 parts, empty
    // input gives one empty part, and adjacent separators give empty parts.
    out.emplace_back(s.substr(start));
    return out;
}

std::u16string UpperCaseText(std::u16string_view s, bool localeFlag) {
    // localeFlag selects the ICU per-unit mapping, which also covers non-ASCII letters; otherwise
    // only a-z change.
    return localeFlag ? MapSimple(s, true) : UpperCaseAscii(s);
}

bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpperChar(a[i]) != AsciiUpperChar(b[i])) return false;
    return true;
}

std::u16string UpperCaseAscii(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) c = AsciiUpperChar(c);
    return out;
}

std::u16string LowerCaseAscii(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) c = AsciiLowerChar(c);
    return out;
}

char16_t ToUpperChar(char16_t c) {
    if (c < 0x80) return AsciiUpperChar(c);
    // A lone surrogate unit is returned unchanged. A mapping whose result lies outside the BMP
    // keeps the original unit, so one char16_t always maps to one.
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const UChar32 r = u_toupper(c);
    return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

char16_t ToLowerChar(char16_t c) {
    if (c < 0x80) return AsciiLowerChar(c);
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const UChar32 r = u_tolower(c);
    return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

bool IsDigitChar(char16_t c) {
    // Below 256 only the ASCII digits count; above that, any ICU decimal digit does.
    if (c < 256) return c >= u'0' && c <= u'9';
    return u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

bool IsLetterChar(char16_t c) {
    if (c < 128) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    // Below 128 only the ASCII letters count; Latin-1 and higher letters go to ICU.
    return u_isalpha(c);
}

bool IsWhiteSpaceChar(char16_t c) {
    // Below 256: tab through carriage return, space, 133 and 160. Above that, the ICU White_Space
    // property decides.
    if (c < 256) return (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 160;
    return u_isUWhiteSpace(c);
}

std::u16string BoolToText(bool b) { return b ? u"TRUE" : u"FALSE"; }

bool TVrzOrdinalStringComparer::Equals(std::u16string_view a, std::u16string_view b) const {
    return Compare(a, b) == 0;
}

int TVrzOrdinalStringComparer::Compare(std::u16string_view a, std::u16string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compares lowercased units, so the order is case-insensitive despite the class name. On a
        // common prefix the shorter text sorts first.
        const char16_t x = ToLowerChar(a[i]), y = ToLowerChar(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::size_t TVrzOrdinalStringComparer::Hash(std::u16string_view a) const {
    // An FNV-1a-style hash over whole lowercased UTF-16 units. It matches Compare's folding, so
    // texts that compare equal hash equal.
    std::size_t h = 1469598103934665603ull;
    for (char16_t c : a) {
        h ^= ToLowerChar(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::size_t TVrzOrdinalStringComparer::Hasher::operator()(std::u16string_view a) const {
    // Hasher and Equal delegate to the shared instance, which lets unordered containers key text
    // case-insensitively.
    return GetIgnoreCaseStringComparer().Hash(a);
}

bool TVrzOrdinalStringComparer::Equal::operator()(std::u16string_view a, std::u16string_view b) const {
    return GetIgnoreCaseStringComparer().Equals(a, b);
}

const TVrzOrdinalStringComparer& GetIgnoreCaseStringComparer() {
    // A function-local static, initialised once and thread-safely on first use.
    static const TVrzOrdinalStringComparer comparer;
    return comparer;
}

}  // namespace tabulor
