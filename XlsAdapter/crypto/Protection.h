#pragma once
// The protection settings of one workbook file: the password that opens it and the event that
// asks for another when that one fails.
#include <functional>
#include <string>

#include "XlsAdapter/crypto/XlsEncryption.h"

namespace tabulor {

class TExcelFile;

// What a password handler receives: the file being opened, and the password it fills in.
struct TOnPasswordEventArgs {
    TExcelFile* File = nullptr;
    std::u16string Password;
};

class TProtection {
public:
    using TOnPassword = std::function<void(TOnPasswordEventArgs&)>;

    explicit TProtection(TExcelFile* file = nullptr) : file_(file) {}

    // Empty: the default password of the published encryption.
    const std::u16string& GetOpenPassword() const { return openPassword_; }
    void SetOpenPassword(std::u16string password) { openPassword_ = std::move(password); }
    TExcelFile* File() const { return file_; }

    // Nothing in the program assigns it; a host that asks the user for passwords would.
    void SetOnPassword(TOnPassword handler) { onPassword_ = std::move(handler); }
    bool HasOnPassword() const { return bool(onPassword_); }
    void DoOnPassword(TOnPasswordEventArgs& args) const {
        if (onPassword_) onPassword_(args);
    }

    // The encryption context of one open: this protection's password, and its handler asked for
    // another password on this file's behalf.
    TEncryptionData NewEncryptionData() const;

private:
    TExcelFile* file_;
    std::u16string openPassword_;
    TOnPassword onPassword_;
};

}  // namespace tabulor
