/*
 * Builds the encryption context for one open: the open password, plus a callback that runs this
 * protection's password event for its file.
 */
#include "XlsAdapter/crypto/Protection.h"

namespace tabulor {

TEncryptionData TProtection::NewEncryptionData() const {
    TEncryptionData data(openPassword_);
    if (HasOnPassword()) {
        data.SetOnPassword([this] {
            TOnPasswordEventArgs args{file_, {}};
            DoOnPassword(args);
            return args.Password;
        });
    }
    return data;
}

}  // namespace tabulor
