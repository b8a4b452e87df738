#pragma once

namespace tabulor {

// The reader errors that decryption raises, by their reader message numbers.
enum class CryptoError {
    InvalidRecord = 4,
    WrongPassword = 52,
    PasswordTooLong = 53,
    UnsupportedMethod = 54,
};

[[noreturn]] void RaiseCryptoError(CryptoError error);

} // namespace tabulor
