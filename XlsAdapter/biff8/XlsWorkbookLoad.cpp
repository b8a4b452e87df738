/*
 * Chooses the record loader by BIFF version, gives it the workbook globals' tables and one
 * encryption data object, and runs the workbook's load over it.
 */
#include "XlsAdapter/biff8/XlsWorkbookLoad.h"

#include "XlsAdapter/biff5/Xls95RecordLoader.h"
#include "XlsAdapter/biff8/XlsRecordLoader.h"
#include "XlsAdapter/crypto/Protection.h"

namespace tabulor {

bool LoadXlsWorkbook(TOle2File& ole, bool biff8, TWorkbook& workbook, TProtection* protection) {
    workbook.Clear();
    TWorkbookGlobals& globals = workbook.Globals();
    TEncryptionData encryption = protection ? protection->NewEncryptionData() : TEncryptionData();
    // The BIFF5/7 path passes no protection to LoadFromBiff and always reports the stream as not
    // decrypted.
    if (!biff8) {
        TXls95RecordLoader loader(ole, encryption, globals);
        workbook.LoadFromBiff(loader);
        loader.AfterLoad();
        return false;
    }
    TXlsRecordLoader loader(ole, encryption, &globals.SST(), globals.XFMap(), &globals.Fills(), &globals.Borders());
    workbook.LoadFromBiff(loader, protection, &encryption);
    return loader.Decrypted();
}

}  // namespace tabulor
