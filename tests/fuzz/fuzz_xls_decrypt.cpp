// XLS decryption. The first byte chooses: bit 1 set, the rest is a "Workbook" stream taken as it
// is (its own FILEPASS record, well formed or not); otherwise the rest is a clear BIFF8 stream that
// the target protects with the default password, by the XOR method (bit 0 clear) or RC4 (bit 0
// set), before the workbook object opens it, so that mutations of the clear records reach the
// decrypting loader through a password check that passes.
#include <algorithm>
#include <array>
#include <string>

#include "FuzzWorkbookRead.h"
#include "XlsAdapter/crypto/XlsEncryption.h"

namespace {

using namespace tabulor;

// A FILEPASS body for RC4 with the default password, taken from a file the spreadsheet wrote.
constexpr std::array<std::uint8_t, 54> kRc4FilePass = {
    0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x62, 0x26, 0xf3, 0xb9, 0xd8, 0xb9, 0xf6, 0x95, 0x21, 0xaf, 0x68, 0x8a,
    0x18, 0x63, 0xa0, 0x17, 0x33, 0xc3, 0xc0, 0x36, 0x2b, 0x02, 0x8a, 0x0d, 0xe3, 0x94, 0x14, 0x0c, 0xad, 0x5b,
    0x27, 0xe6, 0x13, 0xda, 0x2a, 0xc5, 0xef, 0x5d, 0x56, 0x00, 0xf3, 0xb4, 0x7f, 0x41, 0x56, 0x9e, 0xaa, 0x98};

std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

bool StoredInClear(std::uint16_t id) {
    return id == 0x0809 || id == 0x00E1 || id == 0x002F || id == 0x0194 || id == 0x0195 || id == 0x0196 ||
           id == 0x0138;
}

std::vector<std::uint8_t> Protect(const std::uint8_t* data, std::size_t size, bool rc4) {
    std::vector<std::uint8_t> filePass;
    std::array<std::uint8_t, 16> xorArray{};
    if (rc4) {
        filePass.assign(kRc4FilePass.begin(), kRc4FilePass.end());
    } else {
        const std::u16string password = kDefaultXlsPassword;
        const std::uint16_t key = TXorEncryption::PasswordKey(password);
        const std::uint16_t verifier = TXorEncryption::PasswordVerifier(password);
        filePass = {0, 0, std::uint8_t(key), std::uint8_t(key >> 8), std::uint8_t(verifier),
                    std::uint8_t(verifier >> 8)};
        xorArray = TXorEncryption::XorArray(key, password);
    }
    TFilePassRecord record(filePass);
    std::unique_ptr<TEncryptionEngine> rc4Engine = rc4 ? record.CreateEngine({}) : nullptr;
    if (rc4Engine) rc4Engine->CheckPassword({});  // derives the key

    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    bool inserted = false;
    const std::uint32_t shift = std::uint32_t(4 + filePass.size());
    while (pos + 4 <= size) {
        const std::uint16_t id = U16(data + pos);
        const std::size_t length = std::min<std::size_t>(U16(data + pos + 2), size - pos - 4);
        const std::size_t at = out.size() + 4;
        out.insert(out.end(), data + pos, data + pos + 4);
        out[at - 2] = std::uint8_t(length);
        out[at - 1] = std::uint8_t(length >> 8);
        out.insert(out.end(), data + pos + 4, data + pos + 4 + length);
        pos += 4 + length;
        if (!inserted) {  // the FILEPASS follows the first BOF
            inserted = true;
            out.insert(out.end(), {0x2F, 0x00, std::uint8_t(filePass.size()), 0x00});
            out.insert(out.end(), filePass.begin(), filePass.end());
            continue;
        }
        if (StoredInClear(id) || length == 0) continue;
        std::span<std::uint8_t> body(out.data() + at, length);
        std::array<std::uint8_t, 4> prefix{};
        const bool boundSheet = id == 0x0085 && length >= 4;
        if (boundSheet) {  // the sheet's offset stays clear, moved by the inserted record
            const std::uint32_t offset = std::uint32_t(body[0] | body[1] << 8 | body[2] << 16 | std::uint32_t(body[3]) << 24) + shift;
            for (int i = 0; i < 4; ++i) prefix[i] = std::uint8_t(offset >> (8 * i));
        }
        if (rc4) {
            rc4Engine->Decrypt(body, at, length);  // RC4 is its own inverse
        } else {
            std::size_t x = (at + length) % 16;
            for (auto& b : body) {
                const std::uint8_t v = std::uint8_t(b ^ xorArray[x]);
                b = std::uint8_t(v >> 3 | v << 5);
                x = (x + 1) % 16;
            }
        }
        if (boundSheet) std::copy(prefix.begin(), prefix.end(), body.begin());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tabulor::fuzz;
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 2) {
        OpenAndReadEveryCell(CompoundFileWithWorkbook(data, size));
        return 0;
    }
    const std::vector<std::uint8_t> stream = Protect(data, size, mode & 1);
    OpenAndReadEveryCell(CompoundFileWithWorkbook(stream.data(), stream.size()));
    return 0;
}
