#pragma once
// Where a record of a BIFF stream stands, in the words of a refusal: its name and id, its offset
// and the sheet it belongs to, so that a damaged file can be looked at where it is damaged.
#include <cstdint>
#include <string>
#include <string_view>

#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/RecordLoader.h"

namespace tabulor {

// "sheet Sheet1, record LABEL 0x0204 at byte 7352 of the workbook stream" for the record the
// loader dispatched; no sheet part for an empty sheet name. When the section's EOF was read whole,
// the failure came from the section's closing work on records it kept: "sheet Sheet1 at bytes
// 7044 to 7474 of the workbook stream" (the globals: "workbook globals at bytes ...").
std::u16string RecordPlaceText(const TBaseRecordLoader& loader, std::int64_t sectionStart, std::u16string_view sheet);

// Raises the exception being handled again with the place added where it does not say where: a
// record's fault (ERecordFault), reader errors 4 and 14 in their bare words, and the damage of a
// record cut short (a field outside its body, a stream that ends inside it), which keeps "The file
// is damaged or cut short (...)" around its cause. Class and number stay those of the exception;
// anything else is raised again as it is. Call only from a catch block.
[[noreturn]] void RaiseAgainWithRecordPlace(const std::u16string& place);

}  // namespace tabulor
