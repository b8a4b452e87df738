/*
 * Sorts a hyperlink target into the kind the sheet's hyperlink records store, trimming a file
 * prefix in place.
 */
#include "XlsAdapter/model/SheetFeatures.h"

#include "Core/TextHelpers.h"

namespace tabulor {

THyperlinkKind HyperlinkKindOf(std::u16string& target) {
  if (target.empty()) return THyperlinkKind::CurrentWorkbook;
  constexpr std::u16string_view kFile = u"file:///";
  if (target.size() >= kFile.size() && SameTextAscii(std::u16string_view(target).substr(0, kFile.size()), kFile)) {
    target.erase(0, kFile.size());
    return THyperlinkKind::UncFile;
  }
  // A "://" at index 0 does not count, and "mailto:" must match case for case, unlike the file
  // prefix.
  if (target.find(u"://", 1) != std::u16string::npos || target.starts_with(u"mailto:")) return THyperlinkKind::Url;
  return THyperlinkKind::LocalFile;
}

}  // namespace tabulor
