#pragma once
// Helpers of the container tests: file bytes, SHA-256 digests and the expected-digest tables
// written by the fixture scripts.
#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Utf.h"
#include "Core/FileStream.h"
#include "Core/Stream.h"

namespace tabulor::testutil {

inline std::string Sha256Hex(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

inline std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Rows of a tab-separated table; lines starting with '#' are comments.
inline std::vector<std::vector<std::string>> ReadTable(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// The text of the workbook error f raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EVevaRuzException& e) {
        return e.what();
    }
    return "no error";
}

inline const std::string kContainerFixtures = std::string(TABULOR_FIXTURES) + "/containers/";

}  // namespace tabulor::testutil
