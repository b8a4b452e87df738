/*
 * Everything is built as byte vectors in memory. MakeAgilePackage turns a plain package and
 * TAgileSettings into the two streams an agile-encrypted file holds, and MakeAgileFile places both
 * streams in a compound file through MakeCompoundFile. Digest, Fit, Le32, AesEncrypt and Base64
 * are the primitives MakeAgilePackage chains: an iterated password hash gives block keys, those
 * keys encrypt the verifier and the package key, and the package key encrypts the data in
 * 4096-byte segments. Salts, verifier input and package key are fixed byte patterns, so equal
 * settings always give equal bytes, and PackageKey is returned for tests to compare against.
 */
#pragma once
// Helpers of the encrypted-package tests and benchmark: a compound-file writer for several
// streams, and a writer of agile packages on OpenSSL directly (not on the code under test), from
// the published algorithm, for settings the fixture tools do not offer (CFB chaining, other
// hashes and key sizes, hostile values).
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Exceptions.h"

namespace tabulor::cryptotest {

using Bytes = std::vector<std::uint8_t>;

// One stream of the compound file: its directory name and its whole contents.
struct TStreamSpec {
    std::u16string Name;
    Bytes Data;
};

// Little-endian stores at a byte offset; the caller must already have room, since b is indexed
// directly and never grown.
inline void PutU16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A compound file whose streams all lie in regular sectors (mini-stream cutoff 0): the DIFAT
// sectors beyond the header's 109 FAT entries, the FAT sectors, the directory, then each stream.
// Sector shift 9 (version 3) or 12 (version 4).
inline Bytes MakeCompoundFile(const std::vector<TStreamSpec>& streams, unsigned shift = 9) {
    // FAT markers: end of chain, free sector, and a sector that itself holds FAT entries.
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
    const std::size_t sector = std::size_t{1} << shift;
    const std::size_t perFat = sector / 4;
    // Directory entries are 128 bytes each, one for the root plus one per stream, rounded up to
    // whole sectors; two streams with 512-byte sectors need 384 bytes, so one sector.
    const std::size_t dirSectors = ((streams.size() + 1) * 128 + sector - 1) / sector;
    std::size_t dataSectors = 0;
    // Each stream rounds up to whole sectors, and an empty stream takes none.
    for (const auto& s : streams) dataSectors += (s.Data.size() + sector - 1) / sector;
    const std::size_t perDifat = perFat - 1;  // the last entry links the next DIFAT sector
    std::size_t fatSectors = 1, difatSectors = 0;
    // The FAT needs an entry for every sector, its own and the DIFAT sectors included, so
    // fatSectors grows until it covers them all. DIFAT sectors are needed only past the header's
    // 109 FAT slots. Example with 512-byte sectors: one FAT sector holds 128 entries, enough for
    // itself, one directory sector and 126 data sectors.
    for (;;) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + perDifat - 1) / perDifat : 0;
        if (fatSectors * perFat >= difatSectors + fatSectors + dirSectors + dataSectors) break;
        ++fatSectors;
    }
    const std::size_t total = difatSectors + fatSectors + dirSectors + dataSectors;
    // One sector more than the count holds the header at the file's start; at(s) skips it, so
    // sector 0 begins at byte `sector`.
    Bytes file(sector * (1 + total), 0);
    // Sector numbers count the DIFAT sectors first: the FAT sectors start after them.
    auto at = [&](std::size_t s) { return sector * (1 + s); };

    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), sig, 8);
    PutU16(file, 24, 0x3E);
    // The version at offset 26 follows the shift written at offset 30, with 4 for 4096-byte
    // sectors and 3 otherwise.
    PutU16(file, 26, shift == 12 ? 4 : 3);
    PutU16(file, 28, 0xFFFE);
    PutU16(file, 30, shift);
    PutU16(file, 32, 6);
    // The directory sector count is written only for version 4; version 3 leaves it 0.
    PutU32(file, 40, shift == 12 ? std::uint32_t(dirSectors) : 0);
    const std::size_t firstFat = difatSectors;
    PutU32(file, 44, std::uint32_t(fatSectors));
    PutU32(file, 48, std::uint32_t(firstFat + fatSectors));
    PutU32(file, 56, 0);
    PutU32(file, 60, kEnd);
    // The first DIFAT sector is sector 0 when any exist, since they come first, and the end marker
    // otherwise.
    PutU32(file, 68, difatSectors ? 0 : kEnd);
    PutU32(file, 72, std::uint32_t(difatSectors));
    // The header lists the first 109 FAT sector numbers, and any unused slots are marked free.
    for (std::size_t i = 0; i < 109; ++i) PutU32(file, 76 + 4 * i, i < fatSectors ? std::uint32_t(firstFat + i) : kFree);
    // Each DIFAT sector continues the list from the 110th FAT sector. Its last slot links to DIFAT
    // sector d + 1, or holds the end marker for the last one.
    for (std::size_t d = 0; d < difatSectors; ++d) {
        for (std::size_t k = 0; k < perDifat; ++k) {
            const std::size_t f = 109 + d * perDifat + k;
            PutU32(file, at(d) + 4 * k, f < fatSectors ? std::uint32_t(firstFat + f) : kFree);
        }
        PutU32(file, at(d) + 4 * perDifat, d + 1 < difatSectors ? std::uint32_t(d + 1) : kEnd);
    }

    constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
    // The table is sized to whole FAT sectors, so entries past the last used sector stay free.
    std::vector<std::uint32_t> fat(fatSectors * perFat, kFree);
    for (std::size_t i = 0; i < difatSectors; ++i) fat[i] = kDifSect;
    for (std::size_t i = 0; i < fatSectors; ++i) fat[firstFat + i] = kFatSect;
    // Links `count` contiguous sectors in order, each pointing to the next and the last ending the
    // chain; a count of 0 writes nothing.
    auto chain = [&](std::size_t first, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) fat[first + i] = i + 1 == count ? kEnd : std::uint32_t(first + i + 1);
    };
    chain(firstFat + fatSectors, dirSectors);
    const std::size_t dir = at(firstFat + fatSectors);
    // Name in UTF-16LE with its byte length (terminator included) at 64, type at 66, siblings at
    // 68 and 72, child at 76, first sector at 116 and size at 120. Every entry's left sibling is
    // free.
    auto entry = [&](std::size_t index, const std::u16string& name, int type, std::uint32_t right, std::uint32_t child,
                     std::uint32_t start, std::uint32_t size) {
        const std::size_t e = dir + 128 * index;
        for (std::size_t i = 0; i < name.size(); ++i) PutU16(file, e + 2 * i, name[i]);
        PutU16(file, e + 64, std::uint32_t(2 * (name.size() + 1)));
        file[e + 66] = std::uint8_t(type);
        file[e + 67] = 1;
        PutU32(file, e + 68, kFree);
        PutU32(file, e + 72, right);
        PutU32(file, e + 76, child);
        PutU32(file, e + 116, start);
        PutU32(file, e + 120, size);
    };
    // The root's child is entry 1 when any stream exists; with no mini stream, its start is the
    // end marker and its size 0.
    entry(0, u"Root Entry", 5, kFree, streams.empty() ? kFree : 1, kEnd, 0);
    std::size_t next = firstFat + fatSectors + dirSectors;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const Bytes& data = streams[i].Data;
        const std::size_t count = (data.size() + sector - 1) / sector;
        // The streams form one chain of right siblings: entry i + 1 points to i + 2, and the last
        // points nowhere.
        const std::uint32_t right = i + 1 < streams.size() ? std::uint32_t(i + 2) : kFree;
        // An empty stream gets the end marker as its start and occupies no sector.
        entry(i + 1, streams[i].Name, 2, right, kFree, count ? std::uint32_t(next) : kEnd, std::uint32_t(data.size()));
        chain(next, count);
        if (!data.empty()) std::memcpy(file.data() + at(next), data.data(), data.size());
        next += count;
    }
    // The remaining slots of the last directory sector get free sibling and child links, while
    // their other bytes stay zero.
    for (std::size_t i = streams.size() + 1; i < dirSectors * sector / 128; ++i) {
        PutU32(file, dir + 128 * i + 68, kFree);
        PutU32(file, dir + 128 * i + 72, kFree);
        PutU32(file, dir + 128 * i + 76, kFree);
    }
    // The FAT is written last, once every chain is set; entry i goes to FAT sector i / perFat at
    // slot i % perFat.
    for (std::size_t i = 0; i < fat.size(); ++i) PutU32(file, at(firstFat + i / perFat) + 4 * (i % perFat), fat[i]);
    return file;
}

// ---- Agile packages written with OpenSSL directly ----

struct TAgileSettings {
    std::string Hash = "SHA512";  // SHA1, SHA256 or SHA512
    int KeyBits = 256;
    std::string Chaining = "ChainingModeCBC";  // or ChainingModeCFB
    // Number of extra hashing rounds applied to the password hash in MakeAgilePackage.
    long SpinCount = 100000;
    std::u16string Password = u"VelvetSweatshop";
    // The password key's own size and hash; 0 and empty: those of the package key (keyData).
    int PasswordKeyBits = 0;
    std::string PasswordHash;
};

// Hash of a followed by b; any name other than "SHA1" or "SHA256" selects SHA-512.
inline Bytes Digest(const std::string& name, const Bytes& a, const Bytes& b = {}) {
    const EVP_MD* md = name == "SHA1" ? EVP_sha1() : name == "SHA256" ? EVP_sha256() : EVP_sha512();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, a.data(), a.size());
    EVP_DigestUpdate(ctx, b.data(), b.size());
    Bytes out(EVP_MD_get_size(md));
    EVP_DigestFinal_ex(ctx, out.data(), nullptr);
    EVP_MD_CTX_free(ctx);
    return out;
}

// Truncates to n bytes, or pads with 0x36; a 20-byte SHA-1 hash fitted to 32 bytes gains 12 pad
// bytes.
inline Bytes Fit(Bytes b, std::size_t n) {
    b.resize(n, 0x36);
    return b;
}

// Four bytes, least significant first.
inline Bytes Le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

// Zero-padded to whole blocks, then encrypted.
inline Bytes AesEncrypt(const std::string& chaining, const Bytes& key, const Bytes& iv, Bytes data) {
    // Rounds up to whole 16-byte blocks, for example 20 bytes to 32; empty input stays empty.
    data.resize((data.size() + 15) / 16 * 16, 0);
    const bool cfb = chaining == "ChainingModeCFB";
    // The cipher is chosen by key length: 16 bytes give AES-128, 24 give AES-192, and any other
    // length AES-256. CFB uses the 8-bit feedback variant.
    const EVP_CIPHER* cipher = key.size() == 16 ? (cfb ? EVP_aes_128_cfb8() : EVP_aes_128_cbc())
                               : key.size() == 24 ? (cfb ? EVP_aes_192_cfb8() : EVP_aes_192_cbc())
                                                  : (cfb ? EVP_aes_256_cfb8() : EVP_aes_256_cbc());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), iv.data());
    // With padding off and whole blocks, EVP_EncryptUpdate already writes every output byte, so no
    // final call is made.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    Bytes out(data.size());
    int n = 0;
    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), int(data.size()));
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

inline std::string Base64(const Bytes& b) {
    // Four characters per three input bytes, rounded up, plus room for the terminator
    // EVP_EncodeBlock writes; the string is then cut to the returned length, for example 24
    // characters for 16 bytes.
    std::string out(4 * ((b.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), b.data(), int(b.size()));
    out.resize(std::size_t(n));
    return out;
}

// The two stream bodies for MakeAgileFile, plus the package key so a test can check what a reader
// derives.
struct TAgilePackage {
    Bytes EncryptionInfo;
    Bytes EncryptedPackage;
    Bytes PackageKey;
};

// The XML's attribute values may be replaced before it is written (hostile cases): edit(xml).
inline TAgilePackage MakeAgilePackage(const Bytes& package, const TAgileSettings& s,
                                      const std::function<void(std::string&)>& edit = {}) {
    const std::size_t keyBytes = std::size_t(s.KeyBits / 8);
    // Zero or empty password settings fall back to the package key's size and hash.
    const int passwordBits = s.PasswordKeyBits ? s.PasswordKeyBits : s.KeyBits;
    const std::size_t passwordKeyBytes = std::size_t(passwordBits / 8);
    const std::string passwordHash = s.PasswordHash.empty() ? s.Hash : s.PasswordHash;
    Bytes keyDataSalt(16), passwordSalt(16), verifierInput(16), packageKey(keyBytes);
    // Fixed patterns instead of random bytes keep every run's output identical.
    for (std::size_t i = 0; i < 16; ++i) {
        keyDataSalt[i] = std::uint8_t(0x10 + i);
        passwordSalt[i] = std::uint8_t(0xA0 + 3 * i);
        verifierInput[i] = std::uint8_t(0x55 ^ (7 * i));
    }
    for (std::size_t i = 0; i < keyBytes; ++i) packageKey[i] = std::uint8_t(0xC3 + 11 * i);

    // The password enters the hash as UTF-16LE bytes.
    Bytes password;
    for (char16_t c : s.Password) {
        password.push_back(std::uint8_t(c));
        password.push_back(std::uint8_t(c >> 8));
    }
    // The first hash covers salt then password; each spin round then hashes the little-endian
    // round number followed by the previous hash.
    Bytes h = Digest(passwordHash, passwordSalt, password);
    for (long i = 0; i < s.SpinCount; ++i) h = Digest(passwordHash, Le32(std::uint32_t(i)), h);
    // Each block key is the final hash followed by one 8-byte block constant, fitted to the
    // password key's size.
    auto blockKey = [&](std::initializer_list<std::uint8_t> b) {
        return Fit(Digest(passwordHash, h, Bytes(b)), passwordKeyBytes);
    };
    // The password salt, already 16 bytes, serves as the IV for all three values.
    const Bytes iv = Fit(passwordSalt, 16);
    const Bytes hashInput = AesEncrypt(s.Chaining, blockKey({0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79}), iv, verifierInput);
    // The verifier input's hash is encrypted after zero padding, so a SHA-1 hash of 20 bytes
    // becomes 32.
    const Bytes hashValue = AesEncrypt(s.Chaining, blockKey({0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E}), iv,
                                       Digest(passwordHash, verifierInput));
    const Bytes keyValue = AesEncrypt(s.Chaining, blockKey({0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6}), iv, packageKey);

    // Attributes shared by keyData and encryptedKey; hashSize is taken from the length of a hash
    // of empty input.
    auto common = [&](int bits, const std::string& hash) {
        return " blockSize=\"16\" keyBits=\"" + std::to_string(bits) + "\" hashSize=\"" +
               std::to_string(Digest(hash, {}).size()) + "\" cipherAlgorithm=\"AES\" cipherChaining=\"" + s.Chaining +
               "\" hashAlgorithm=\"" + hash + "\"";
    };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<keyData saltSize=\"16\"" + common(s.KeyBits, s.Hash) + " saltValue=\"" + Base64(keyDataSalt) + "\"/>"
        "<dataIntegrity encryptedHmacKey=\"AAAAAAAAAAAAAAAAAAAAAA==\" encryptedHmacValue=\"AAAAAAAAAAAAAAAAAAAAAA==\"/>"
        "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<p:encryptedKey spinCount=\"" + std::to_string(s.SpinCount) + "\" saltSize=\"16\"" + common(passwordBits, passwordHash) +
        " saltValue=\"" + Base64(passwordSalt) + "\" encryptedVerifierHashInput=\"" + Base64(hashInput) +
        "\" encryptedVerifierHashValue=\"" + Base64(hashValue) + "\" encryptedKeyValue=\"" + Base64(keyValue) +
        "\"/></keyEncryptor></keyEncryptors></encryption>";
    // The edit sees the fully built XML, so it can replace real attribute values.
    if (edit) edit(xml);

    TAgilePackage out;
    // Sized once and filled: growing the vector by an insert trips a false bounds warning of g++ 12.
    out.EncryptionInfo = {4, 0, 4, 0, 0x40, 0, 0, 0};
    out.EncryptionInfo.resize(8 + xml.size());
    std::copy(xml.begin(), xml.end(), out.EncryptionInfo.begin() + 8);
    // The stream begins with the plain package size as a 64-bit little-endian number, low word
    // first.
    out.EncryptedPackage = Le32(std::uint32_t(package.size()));
    const Bytes high = Le32(std::uint32_t(std::uint64_t(package.size()) >> 32));
    out.EncryptedPackage.insert(out.EncryptedPackage.end(), high.begin(), high.end());
    // Each 4096-byte segment gets its own IV: the keyData salt hashed with the little-endian
    // segment number, cut to 16 bytes. The last segment is zero-padded, so 5000 bytes give 8 +
    // 4096 + 912 = 5016.
    for (std::size_t start = 0, segment = 0; start < package.size(); start += 4096, ++segment) {
        const Bytes piece(package.begin() + start, package.begin() + std::min(package.size(), start + 4096));
        const Bytes segmentIV = Fit(Digest(s.Hash, keyDataSalt, Le32(std::uint32_t(segment))), 16);
        const Bytes encrypted = AesEncrypt(s.Chaining, packageKey, segmentIV, piece);
        out.EncryptedPackage.insert(out.EncryptedPackage.end(), encrypted.begin(), encrypted.end());
    }
    out.PackageKey = packageKey;
    return out;
}

// Uses 512-byte sectors, the default shift of MakeCompoundFile.
inline Bytes MakeAgileFile(const TAgilePackage& p) {
    return MakeCompoundFile({{u"EncryptionInfo", p.EncryptionInfo}, {u"EncryptedPackage", p.EncryptedPackage}});
}

}  // namespace tabulor::cryptotest
