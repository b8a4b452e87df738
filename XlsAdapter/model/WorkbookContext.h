#pragma once

namespace tabulor {

class IFontSource;
class TBiff8XFMap;
class TSST;

// What a sheet asks of the workbook it belongs to. The globals implement it, so that sheets
// need not know them.
class IWorkbookContext {
 public:
  virtual ~IWorkbookContext() = default;
  // The fonts that runs of rich text name.
  virtual const IFontSource& CellFonts() const = 0;
  virtual TSST& SharedStrings() = 0;
  // The map from a BIFF file's XF numbers to the XF lists, alive while a BIFF file loads.
  virtual TBiff8XFMap* XFMap() const = 0;

 protected:
  IWorkbookContext() = default;
  IWorkbookContext(const IWorkbookContext&) = default;
  IWorkbookContext& operator=(const IWorkbookContext&) = default;
};

}  // namespace tabulor
