#pragma once
// Encrypted XLSX packages: a compound file with an "EncryptionInfo" and an "EncryptedPackage"
// stream instead of a zip archive. The package reader asks IsEncryptedPackage and, when it is
// one, reads the zip archive from the stream OpenEncryptedPackage returns:
//
//   if (IsEncryptedPackage(stream)) {
//       decrypted = OpenEncryptedPackage(stream, encryptionData);  // keep it, and stream, alive
//       TPackageReader package(*decrypted);
//   }
#include <memory>

#include "Core/Stream.h"
#include "XlsAdapter/crypto/XlsEncryption.h"
#include "XlsAdapter/crypto/XlsxCryptoStreamReader.h"

namespace tabulor {

// True for a compound file in which both streams can be selected. The stream's position is
// kept.
bool IsEncryptedPackage(TStream& stream);

// Opens the compound file at the stream's position, reads "EncryptionInfo" and finds the
// password: the default one first, then the encryption data's (empty, or none at all: reader
// error 52), which a handler may supply instead when it fails (asked once). A wrong password is
// reader error 52, one longer than 255 characters 53. The stream must outlive the reader, which
// stands at 0.
std::unique_ptr<TXlsxCryptoStreamReader> OpenEncryptedPackage(TStream& stream, TEncryptionData* encryption);

}  // namespace tabulor
