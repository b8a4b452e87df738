#pragma once
// The fixed texts of the XML reader's plain exceptions.
#include <string>

namespace tabulor {

inline constexpr const char16_t* kXmlInvalidFile = u"Invalid XML file.";
inline constexpr const char16_t* kXmlUnexpectedEnd = u"Reached the end of the xml file.";
inline constexpr const char16_t* kXmlNamespaceNotFound = u"Namespace not found.";
inline constexpr const char16_t* kXmlDuplicatedKey = u"Duplicated key in uDictionary";

[[noreturn]] void RaiseXmlError(const char16_t* text);
// The text with the document it concerns: "Invalid XML file in part /xl/workbook.xml.".
std::u16string WithSubject(const std::u16string& text, const std::u16string& subject);
// A numeric character reference that is no number, worded like the platform's integer
// conversion error.
[[noreturn]] void RaiseXmlConvertError(const std::u16string& text);

}  // namespace tabulor
