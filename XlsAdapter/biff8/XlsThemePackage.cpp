/*
 * Finds the theme part of a theme package in two steps. The package's officeDocument relationship
 * names the manager part, and the manager's theme relationship names the theme part, resolved
 * relative to the manager. Only the first theme relationship is used, and any missing link leaves
 * `theme` unchanged.
 */
#include "XlsAdapter/biff8/XlsThemePackage.h"

#include <memory>
#include <string>

#include "XlsAdapter/package/PackageReader.h"

namespace tabulor {
namespace {

constexpr char16_t kOfficeDocument[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr char16_t kThemeRelationship[] = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";

}  // namespace

void ReadXlsThemePackage(TStream& stream, TTheme& theme) {
    TPackageReader package(stream);
    const std::u16string manager = package.GetPackageRelationshipTarget(kOfficeDocument);
    if (manager.empty()) return;
    for (const TRelationship& r : package.GetRelationshipsByType(manager, kThemeRelationship)) {
        const std::u16string partName = ResolveTarget(manager, r.Target);
        if (!package.HasPart(partName)) return;
        std::unique_ptr<TPackagePartReader> part = package.GetPart(partName);
        theme.ReadThemeXml(part->Stream(), u"part " + partName);
        return;
    }
}

}  // namespace tabulor
