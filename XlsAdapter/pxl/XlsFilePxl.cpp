// The Pocket Excel road of the workbook object: a new file from the empty template, and the
// Pocket Excel open that starts from it.
#include "Core/Messages.h"
#include "Core/Stream.h"
#include "Core/Utf.h"
#include "XlsAdapter/XlsFile.h"
#include "XlsAdapter/pxl/EmptyWorkbook.h"
#include "XlsAdapter/pxl/PxlRecordLoader.h"

namespace tabulor {

void TXlsFile::NewFile(std::int32_t sheetCount) {
    if (sheetCount < 1 || sheetCount > 65531) RaiseCoreError(CoreErr::ValueNotInRange, u"SheetCount", sheetCount, 1, 65531);
    fileName_.clear();
    const std::span<const std::uint8_t> bytes = EmptyWorkbookBytes();
    TMemoryStream empty(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (!TryOpenXls(empty, false)) RaiseAdapterError(XlsErr::InternalError);
    workbook_.InsertEmptySheets(sheetCount - 1);
}

bool TXlsFile::TryOpenPxl(TStream& stream) {
    const std::int64_t start = stream.Position();
    TWorkbook pxl;
    {
        TPxlRecordLoader probe(stream, pxl.Globals(), 0, {});
        const bool isPxl = probe.CheckHeader();
        stream.SetPosition(start);
        if (!isPxl) return false;
    }
    NewFile(1);
    // Until the contents have moved in, nothing is open: a failed load must not leave the
    // empty template looking like the file.
    activeSheet_ = 0;
    TPxlRecordLoader loader(stream, pxl.Globals(), workbook_.Globals().CellXFs().Count(), Utf8ToUtf16(openingName_));
    if (!loader.CheckHeader()) return false;
    pxl.LoadFromBiff(loader);
    loader.AfterLoad();

    if (pxl.SheetCount() > 1) workbook_.InsertEmptySheets(pxl.SheetCount() - 1);
    workbook_.TakeContentsFrom(pxl);
    workbook_.Globals().ExternSheets().AddAllAtTheirIndexes(loader.ExternSheets());
    FinishOpen();
    fileFormat_ = kPocketExcel;
    return true;
}

}  // namespace tabulor
