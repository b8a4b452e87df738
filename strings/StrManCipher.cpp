// The two keyed text ciphers.

#include "strings/StrMan.h"
#include "strings/StrManInternal.h"

#include <algorithm>

namespace tabulor {

namespace {

// The key length is held in one byte, so 256 key bytes count as none.
std::size_t KeyCount(std::span<const std::uint8_t> keys) { return keys.size() % 256; }

// Starting state from the first key byte, the key count and the text length modulo 65536: keys
// {10,20} and a 3-byte text give ((10+2+3)*256+3) % 65536 = 3843. Callers check the count first,
// so keys[0] exists.
std::uint32_t StartState(std::span<const std::uint8_t> keys, std::size_t textLen)
{
    const std::uint32_t l = static_cast<std::uint32_t>(textLen % 65536);
    return ((keys[0] + static_cast<std::uint32_t>(KeyCount(keys)) + l) * 256 + l) % 65536;
}

// Works in place. Each byte is XORed with the high byte of h, and h then advances from the
// ciphertext byte, which both sides know, so decryption walks the same states as encryption. Key
// bytes are used from index 1 on, wrapping: with 3 keys the order is keys[1], keys[2], keys[0],
// keys[1] and so on. Empty text returns before the key is checked.
void StreamCipher(std::span<const std::uint8_t> keys, std::span<std::uint8_t> text, bool encrypt, const char* func)
{
    if (text.empty())
        return;
    const std::size_t n = KeyCount(keys);
    if (n == 0)
        RaiseStrManError("Missing Key", func);
    std::uint32_t h = StartState(keys, text.size());
    for (std::size_t i = 1; i <= text.size(); ++i) {
        std::uint8_t& b = text[i - 1];
        const std::uint8_t mask = static_cast<std::uint8_t>(h >> 8);
        const std::uint8_t c = encrypt ? static_cast<std::uint8_t>(b ^ mask) : b;
        b = encrypt ? c : static_cast<std::uint8_t>(c ^ mask);
        h = ((h + c + keys[i % n]) * 52845u + 22719u) % 65536;
    }
}

// Raises at the first byte value met twice; 256 entries without a repeat hold every value exactly
// once.
void CheckPermutation(const TCharByteArray& table, const char* func)
{
    std::array<bool, 256> seen{};
    for (int k = 0; k < 256; ++k) {
        if (seen[table[k]])
            RaiseStrManError("The cipher table is not a permutation of the 256 byte values", func);
        seen[table[k]] = true;
    }
}

// The table maps positions to bytes, and inverse maps them back. Encrypting looks up the byte's
// position k: positions 224 and above come out as k+32 wrapped, that is bytes 0 to 31, untouched
// by the state, while lower positions are mixed with the high byte of h and land above 31.
// Decrypting tells the two cases apart by q < 32. h advances from the plain byte and the position
// i, which both sides know.
void TableCipher(std::span<const std::uint8_t> keys, std::span<std::uint8_t> text, const TCharByteArray& table,
                 bool encrypt)
{
    if (text.empty())
        return;
    const char* func = encrypt ? "Encrypt224" : "Decrypt224";
    const std::size_t n = KeyCount(keys);
    if (n == 0)
        throw EStringManagerError(encrypt ? "Missing Key in Encrypt224" : "Missing Key in Decrypt224");
    CheckPermutation(table, func);
    std::array<std::uint8_t, 256> inverse{};
    for (int k = 0; k < 256; ++k)
        inverse[table[k]] = static_cast<std::uint8_t>(k);
    std::uint32_t h = StartState(keys, text.size());
    for (std::size_t i = 1; i <= text.size(); ++i) {
        std::uint8_t& b = text[i - 1];
        const std::uint32_t e = h >> 8;
        std::uint8_t p;
        if (encrypt) {
            p = b;
            const std::uint32_t k = inverse[p];
            b = static_cast<std::uint8_t>(k >= 224 ? k + 32 : (e ^ k) + (e & 224) + 32);
        } else {
            const std::uint32_t q = b;
            p = q < 32 ? table[q + 224] : table[(e ^ ((q - (e & 224) - 32) & 255)) & 255];
            b = p;
        }
        h = ((keys[i % n] + p + static_cast<std::uint32_t>(i % 65536) + h) * 52845u) % 65536;
    }
}

std::vector<std::uint8_t> ShortKey(std::string_view key)
{
    // Keys are short strings: at most 255 bytes count.
    key = key.substr(0, std::min<std::size_t>(key.size(), 255));
    return std::vector<std::uint8_t>(key.begin(), key.end());
}

// A writable byte view of the string's own buffer, valid only as long as the string is not
// resized.
std::span<std::uint8_t> Bytes(std::string& s) { return {reinterpret_cast<std::uint8_t*>(s.data()), s.size()}; }

}  // namespace

void TStringManager::Encrypt(std::span<const std::uint8_t> Keys, std::span<std::uint8_t> aText) const
{
    StreamCipher(Keys, aText, true, "Encrypt");
}

void TStringManager::Decrypt(std::span<const std::uint8_t> Keys, std::span<std::uint8_t> aText) const
{
    StreamCipher(Keys, aText, false, "Decrypt");
}

// Works on a copy. The key is cut to 255 bytes first, so it never reaches the 256 that KeyCount
// treats as no key.
std::string TStringManager::Encrypt(std::string_view s, std::string_view aKey) const
{
    std::string r(s);
    Encrypt(ShortKey(aKey), Bytes(r));
    return r;
}

std::string TStringManager::Decrypt(std::string_view s, std::string_view aKey) const
{
    std::string r(s);
    Decrypt(ShortKey(aKey), Bytes(r));
    return r;
}

void TStringManager::Encrypt224(std::span<const std::uint8_t> Keys, std::span<std::uint8_t> aText,
                                const TCharByteArray& EncryptTable) const
{
    TableCipher(Keys, aText, EncryptTable, true);
}

void TStringManager::Decrypt224(std::span<const std::uint8_t> Keys, std::span<std::uint8_t> aText,
                                const TCharByteArray& EncryptTable) const
{
    TableCipher(Keys, aText, EncryptTable, false);
}

// The table is built from EncryptSet with the excluded bytes appended, so it always holds every
// byte value and passes CheckPermutation.
std::string TStringManager::Encrypt224(std::string_view s, std::string_view aKey, const TCharSet& EncryptSet) const
{
    std::string r(s);
    Encrypt224(ShortKey(aKey), Bytes(r), ToCharArray(EncryptSet, true));
    return r;
}

std::string TStringManager::Decrypt224(std::string_view s, std::string_view aKey, const TCharSet& EncryptSet) const
{
    std::string r(s);
    Decrypt224(ShortKey(aKey), Bytes(r), ToCharArray(EncryptSet, true));
    return r;
}

// Puts the members of aCharSet first, in ascending order, then, with AppendExcludedChars, every
// other byte in ascending order: {'a','b'} gives 'a', 'b', 0, 1, 2 and so on. Without the appended
// part, entries after the members stay 0.
TCharByteArray TStringManager::ToCharArray(const TCharSet& aCharSet, bool AppendExcludedChars) const
{
    TCharByteArray t{};
    std::size_t k = 0;
    for (unsigned c = 0; c < 256; ++c)
        if (aCharSet.Has(static_cast<unsigned char>(c)))
            t[k++] = static_cast<std::uint8_t>(c);
    if (AppendExcludedChars)
        for (unsigned c = 0; c < 256; ++c)
            if (!aCharSet.Has(static_cast<unsigned char>(c)))
                t[k++] = static_cast<std::uint8_t>(c);
    return t;
}

}  // namespace tabulor
