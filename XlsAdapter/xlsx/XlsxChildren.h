#pragma once
// The element loop in the form the style and workbook readers use it: one call per child of
// the element the reader stands on, with the child's token.
#include "XlsAdapter/xlsx/OpenXmlReader.h"

namespace tabulor::xlsx {

// handle(token) must consume its child whole, ending on the tag after it; afterwards the reader
// stands on the tag after the element.
template <class F>
void ForEachChild(TOpenXmlReader& reader, F&& handle) {
    TXlsxElementLoop children(reader);
    while (children.Next()) handle(reader.Token());
}

}  // namespace tabulor::xlsx
