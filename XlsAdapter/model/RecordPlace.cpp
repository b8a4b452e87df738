/*
 * Turns the loader's dispatched record into place text and adds that text to exceptions raised
 * while loading. RecordPlaceText reads Dispatched and DispatchedLoaded, so it describes whatever
 * record the loader last named. RaiseAgainWithRecordPlace rethrows the active exception inside its
 * own try block, so the catch clauses can sort it by class and rebuild its message with the place
 * in front.
 */
#include "XlsAdapter/model/RecordPlace.h"

#include <exception>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/BiffRecordIds.h"

namespace tabulor {

std::u16string RecordPlaceText(const TBaseRecordLoader& loader, std::int64_t sectionStart, std::u16string_view sheet) {
  const TRecordHeader& record = loader.Dispatched();
  const std::u16string of = u" of " + std::u16string(loader.RecordsIn());
  // The EOF must have been read whole and lie inside the section; an EOF still being read is named
  // as a record.
  if (record.Id == biff_id::kEof && loader.DispatchedLoaded() && sectionStart >= 0 && record.Offset >= sectionStart) {
    const std::u16string section = sheet.empty() ? u"workbook globals" : u"sheet " + std::u16string(sheet);
    // The EOF is a 4-byte header with no body, so its last byte is Offset + 3: an EOF at 7471 ends
    // the range at 7474.
    return section + u" at bytes " + IntToText(sectionStart) + u" to " + IntToText(record.Offset + 3) + of;
  }
  std::u16string text;
  if (!sheet.empty()) text += u"sheet " + std::u16string(sheet) + u", ";
  text += u"record " + loader.RecordText(record.Id);
  if (record.Offset >= 0) text += u" at byte " + IntToText(record.Offset) + of;
  return text;
}

namespace {

bool IsBare(const EVevaRuzXlsAdapterException& e, XlsErr number) {
  // Bare means raised with no details, so the message equals the number's text formatted with no
  // arguments.
  return e.ErrorCode == static_cast<std::int32_t>(number) &&
         e.Message() == FormatAdapterMessage(static_cast<std::int32_t>(number), {});
}

}  // namespace

void RaiseAgainWithRecordPlace(const std::u16string& place) {
  try {
    // Rethrowing the active exception here lets the catch clauses choose by its class. Called
    // outside a catch block, this ends the program through std::terminate.
    throw;
  } catch (const ERecordFault& e) {
    throw EVevaRuzXlsAdapterException(AdapterTextWithCause(static_cast<XlsErr>(e.ErrorCode), place + u": " + e.Fault),
                                      e.ErrorCode);
  } catch (const EVevaRuzXlsAdapterException& e) {
    if (IsBare(e, XlsErr::ExcelInvalid)) RaiseInvalidFile(place);
    if (IsBare(e, XlsErr::ErrorReadingRecord))
      throw EVevaRuzXlsAdapterException(
          AdapterTextWithCause(XlsErr::ErrorReadingRecord, place + u": its contents run past its end"), e.ErrorCode);
    // The stream ends inside the record: a cut file.
    if (e.ErrorCode == static_cast<std::int32_t>(XlsErr::EndOfStream))
      throw EVevaRuzXlsAdapterException(DamagedOrCutShortText(place + u": " + e.Message()), e.ErrorCode);
    // Errors carrying details of their own, and other numbers, go on unchanged.
    throw;
  } catch (const ERangeError& e) {
    // The readers call it damage with the cause they are given; the cause now says where.
    throw ERangeError(place + u": " + e.Message());
  } catch (const EReadError& e) {
    // As with the range error, a new exception of the same class is raised with the place before
    // the message.
    throw EReadError(place + u": " + e.Message());
  }
}

}  // namespace tabulor
