#pragma once
// The one road from a compound file's workbook stream to a loaded workbook model, for the reading
// API and for everything else that reads an XLS stream.
#include "XlsAdapter/model/Workbook.h"

namespace tabulor {

class TOle2File;
class TProtection;

// Reads the stream `ole` has selected into `workbook`, which is cleared first: BIFF8 records, or
// BIFF5/7 records when `biff8` is false. Returns whether a FILEPASS record decrypted the stream.
// The file's protection, when given, supplies the password and the handler that asks for another,
// and receives the password that opened an encrypted stream.
bool LoadXlsWorkbook(TOle2File& ole, bool biff8, TWorkbook& workbook, TProtection* protection = nullptr);

}  // namespace tabulor
