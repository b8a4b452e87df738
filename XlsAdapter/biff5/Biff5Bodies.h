#pragma once
// BIFF5/7 record bodies rewritten in their BIFF8 layout, so that the BIFF8 record classes read
// them. Texts are 8-bit in a code page there; a code page of 0 means the body already holds
// BIFF8 strings. A text or field that runs past its body is reader error 14.
#include <cstdint>
#include <functional>
#include <string>

#include "XlsAdapter/model/BaseRecords.h"

namespace tabulor {

// The text of a code-page string with a 16-bit (wideCount) or 8-bit count at pos; `end` receives
// the offset just after it. The count is of characters (two bytes to a character where a
// double-byte code page has a lead byte) where `charsEnd` confirms the offset they end at, and
// of bytes otherwise: some writers count bytes. Without `charsEnd`, for a string that ends its
// record, characters are confirmed where their bytes fit in the record.
std::u16string ReadBiff5Text(const TRecordBytes& body, std::size_t pos, bool wideCount, std::int32_t codePage,
                             std::size_t* end = nullptr,
                             const std::function<bool(std::size_t)>& charsEnd = nullptr);

// LABEL: row, column, XF, then the text as a BIFF8 string.
TRecordBytes Biff8LabelBody(const TRecordBytes& body, std::int32_t codePage);
// RSTRING: as LABEL, then a 16-bit run count and 4-byte runs (character, font).
TRecordBytes Biff8RStringBody(const TRecordBytes& body, std::int32_t codePage);
// WINDOW2: options, top row and left column in an 18-byte body with the default grid colour; a
// body cut short after its options takes the defaults of the fields it lacks first.
TRecordBytes Biff8Window2Body(TRecordBytes body);
// COLINFO: the 12-byte body with the "width set" bit of the options; a body shorter than its
// options stays as it is.
TRecordBytes Biff8ColInfoBody(const TRecordBytes& body);
// HEADER and FOOTER: the text as a BIFF8 string with a 16-bit count.
TRecordBytes Biff8HeaderFooterBody(const TRecordBytes& body, std::int32_t codePage);
// WRITEACCESS: the user name as a BIFF8 string, blanks after it up to the 112 bytes of the record;
// a name the body does not hold whole is left empty.
TRecordBytes Biff8WriteAccessBody(const TRecordBytes& body, std::int32_t codePage);
// Page breaks: each 16-bit position becomes position, first and last of the other axis.
TRecordBytes Biff8PageBreaksBody(const TRecordBytes& body);

}  // namespace tabulor
