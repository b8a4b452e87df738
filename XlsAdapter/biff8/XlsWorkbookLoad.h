#pragma once
// The one road from a compound file's workbook stream to a loaded workbook model, for the reading
// API and for everything else that reads an XLS stream.
#include "XlsAdapter/model/Workbook.h"

namespace tabulor {

class TOle2File;

// Reads the stream `ole` has selected into `workbook`, which is cleared first: BIFF8 records, or
// BIFF5/7 records when `biff8` is false. Returns whether a FILEPASS record decrypted the stream.
bool LoadXlsWorkbook(TOle2File& ole, bool biff8, TWorkbook& workbook);

}  // namespace tabulor
