/*
 * Loads XFCRC and XFEXT records while the workbook globals are read, and applies XFEXT properties
 * to XF records. An XFCRC hands its XF count and check sum to the loader. Each XFEXT is trimmed on
 * creation to the properties that lie whole and read, then parked in the loader's list.
 * XFExtApplies tells whether those records belong to the XFs read. TBiff8XFMap::ApplyXFExt maps
 * each record's XF number to a style or cell XF, and that XF's ApplyXFExt rewrites its colours,
 * gradient, font colour or scheme and indent.
 */
#include "XlsAdapter/model/XFExt.h"

#include "Core/Exceptions.h"
#include "XlsAdapter/model/FontRecords.h"
#include "XlsAdapter/model/Palette.h"
#include "XlsAdapter/model/RecordBytes.h"
#include "XlsAdapter/model/RecordLoader.h"
#include "XlsAdapter/model/XFRecords.h"

namespace tabulor {
namespace {

// Body size that Read demands: the count word sits at 14 and the check sum cardinal at 16, which
// ends at 20.
constexpr std::size_t kXFCrcSize = 20;
// The future-record header (id, flags, 8 reserved bytes), a reserved word, the XF, a reserved
// word, the count of properties: none.
const TRecordBytes kDefaultXFExt = {0x7D, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// Offsets one past each header field of the default body: the XF number ends at 16 and the
// property count at 20, so a short body can be told which fields it lacks.
constexpr int kXFExtFieldEnds[] = {2, 4, 12, 14, 16, 18, 20};
// The property count word sits at 18, and the first property follows the 20-byte header.
constexpr std::size_t kPropertyCountAt = 18;
constexpr std::int64_t kFirstProperty = 20;
// A gradient property holds 48 bytes before its stops: the type, the angle, four rectangle doubles
// and the stop count at 44. Then come 22 bytes per stop, so three stops need 48 + 66 = 114 bytes.
constexpr std::size_t kStopsOffset = 48;
constexpr std::size_t kStopSize = 22;

// Property type numbers read here; any other type is skipped whole, both when checked and when
// applied.
enum : std::uint16_t {
  kPropFillFg = 4,
  kPropFillBg = 5,
  kPropGradient = 6,
  kPropTop = 7,
  kPropBottom = 8,
  kPropLeft = 9,
  kPropRight = 10,
  kPropDiagonal = 11,
  kPropFontColor = 13,
  kPropFontScheme = 14,
  kPropIndent = 15,
};

}  // namespace

// Checked reads raise on a short body, which is why Read tests the size before constructing.
TXFCRCRecord::TXFCRCRecord(std::span<const std::uint8_t> body)
    : Count(GetWordChecked(body, 14)), Crc(static_cast<std::uint32_t>(GetCardinalChecked(body, 16))) {}

std::unique_ptr<TBaseRecord> TXFCRCRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget&,
                                                            TWorkbookLoader* loader) {
  // Without a loader the record is handed back to be kept as it is; with one, its values move into
  // the loader and nullptr says nothing is left to keep.
  if (!loader) return self;
  loader->XFCrcCount = Count;
  loader->XFCrcValue = static_cast<std::int32_t>(Crc);
  return nullptr;
}

std::unique_ptr<TBaseRecord> TXFExtRecord::LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget&,
                                                            TWorkbookLoader* loader) {
  if (!loader) return self;
  loader->XFExtList.Add(std::move(self));
  return nullptr;
}

std::unique_ptr<TXFCRCRecord> TXFCRCRecord::Read(TRecordBytes body) {
  if (!HoldsSetting(kXFCrcRecordId, body.size(), kXFCrcSize)) return nullptr;
  return std::make_unique<TXFCRCRecord>(body);
}

std::unique_ptr<TXFExtRecord> TXFExtRecord::Create(std::int32_t id, TRecordBytes data) {
  // Fills any header field that a short body lacks from kDefaultXFExt, so GetXFIndex and
  // GetPropertyCount read defined words.
  tabulor::CompleteShortBody(id, data, kDefaultXFExt, kXFExtFieldEnds);
  // The check runs for each listed property in turn; a false answer marks the point past which
  // properties are dropped.
  KeepWholeProperties(id, data, kPropertyCountAt, kFirstProperty,
                      [](std::uint16_t type, std::span<const std::uint8_t> value) {
                        // The same reads as ApplyXFExt makes, with nothing applied.
                        try {
                          switch (type) {
                            case kPropFillFg: case kPropFillBg: case kPropTop: case kPropBottom: case kPropLeft:
                            case kPropRight: case kPropDiagonal: case kPropFontColor: ReadBiff8FullColor(value); break;
                            case kPropGradient: ReadXFExtGradient(value); break;
                            case kPropFontScheme: GetByteChecked(value, 0); break;
                            case kPropIndent: GetWordChecked(value, 0); break;
                            default: break;
                          }
                        } catch (const EVevaRuzException&) {
                          // A value too short for its read becomes a false answer instead of
                          // ending the load.
                          return false;
                        }
                        return true;
                      });
  return std::make_unique<TXFExtRecord>(id, std::move(data));
}

// The size word counts the 4-byte type and size prefix. At pos 20 with size 12, the data is bytes
// 24 to 31 and pos moves to 32. A size below 4 would give a negative length and, at 0, would leave
// pos where it was.
TXFExtProp TXFExtRecord::ReadProperty(std::int64_t& pos) const {
  TXFExtProp prop;
  prop.Type = GetWord(pos);
  std::int64_t size = GetWord(pos + 2);
  if (size < 4) RaiseRangeError(u"XFEXT property size");
  prop.Data = CopyData(pos + 4, size - 4);
  pos += size;
  return prop;
}

// All four conditions must hold: a count or check sum that differs means the XFEXT records do not
// belong to these XFs, and a setting of 1 switches them off.
bool XFExtApplies(const TWorkbookLoader& context, const TBaseRecordLoader& loader) {
  return context.XFCrcCount == loader.XFCount && context.XFCrcValue == loader.XFCrc &&
         context.XFExtList.Count() > 0 && loader.XFExtSetting != 1;
}

IExcelGradient ReadXFExtGradient(std::span<const std::uint8_t> data) {
  // The type cardinal picks the shape; an unknown type returns before the stop count is read.
  const std::int64_t type = GetCardinalChecked(data, 0);
  IExcelGradient gradient;
  if (type == 0) {
    auto linear = std::make_shared<TExcelLinearGradient>();
    linear->SetAngle(GetDoubleChecked(data, 4));
    gradient = linear;
  } else if (type == 1) {
    auto rect = std::make_shared<TExcelRectangularGradient>();
    rect->SetLeft(GetDoubleChecked(data, 12));
    rect->SetRight(GetDoubleChecked(data, 20));
    rect->SetTop(GetDoubleChecked(data, 28));
    rect->SetBottom(GetDoubleChecked(data, 36));
    gradient = rect;
  } else {
    return nullptr;
  }
  // Example: a count of 2 needs 48 + 2 × 22 = 92 bytes; a shorter value fails the range check
  // before reserve is asked for room.
  const std::int64_t count = GetCardinalChecked(data, 44);
  // The stops must all be present before room is made for them.
  CheckFieldRange(kStopsOffset, count * static_cast<std::int64_t>(kStopSize), static_cast<std::int64_t>(data.size()));
  std::vector<TGradientStop> stops;
  stops.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const std::size_t at = kStopsOffset + kStopSize * static_cast<std::size_t>(i);
    // Stop i starts at 48 + 22 × i, so the second stop begins at 70 and its position double at 76.
    // Its colour comes from fields inside the same 22 bytes.
    TExcelColor color = ReadBiff8Color(data, at, at + 14, -1, false, at + 2, at + 2);
    stops.push_back(TGradientStop::Create(color, GetDoubleChecked(data, static_cast<std::int64_t>(at + 6))));
  }
  gradient->SetStops(std::move(stops));
  return gradient;
}

// Works on copies of the XF's border set and fill taken from the shared lists, and stores them
// back only after every property has run, so one Replace per list covers all edits.
void TXFRecord::ApplyXFExt(const TXFExtRecord& ext, TXFFormatTarget& target) {
  TVrzBorders borders = target.Borders().Get_Item(BorderIndex);
  TVrzFillPattern fill = target.Fills().Get_Item(FillIndex);
  const IColorSource* colors = target.Colors();

  // Notes an Indexed colour that a full colour replaces, so that writers can undo it.
  auto note = [&](const TExcelColor& slot, const TExcelColor& color, TXFExtColorSlot ext) {
    // Only an Indexed slot is noted; its old ARGB is resolved through the current colours and
    // stored with the palette version it was resolved under.
    if (slot.ColorType == TColorType::Indexed) {
      TXFExtColor& entry = ExtColors[ext];
      entry.Used = true;
      entry.NewColor = color;
      entry.OldArgb = slot.ToColor(colors).ToArgb();
      entry.PaletteVersion = target.WorkbookPaletteVersion();
      entry.OldIndex = slot.Index;
      entry.ThemeColor = (color.ColorType == TColorType::Theme && colors) ? colors->GetThemeColor(color.Theme)
                                                                          : TUIColor::Empty();
    }
  };
  auto replace = [&](TExcelColor& slot, const TExcelColor& color, TXFExtColorSlot ext) {
    // note must see the slot before it is overwritten, since it reads the old colour's type and
    // index.
    note(slot, color, ext);
    slot = color;
  };

  std::int64_t pos = kFirstProperty;
  // Create has cut this list to properties that lie whole and read, so the walk from
  // kFirstProperty stays inside the body.
  const std::int32_t count = ext.GetPropertyCount();
  for (std::int32_t i = 0; i < count; ++i) {
    TXFExtProp prop = ext.ReadProperty(pos);
    switch (prop.Type) {
      case kPropFillFg: replace(fill.FgColor, ReadBiff8FullColor(prop.Data), kExtFillFg); break;
      case kPropFillBg: replace(fill.BgColor, ReadBiff8FullColor(prop.Data), kExtFillBg); break;
      case kPropGradient: {
        IExcelGradient gradient = ReadXFExtGradient(prop.Data);
        if (!gradient) break;  // an unknown gradient type leaves the fill as it was
        fill.SetGradient(gradient);
        // The stops carry the gradient's colours: the foreground stays what the XF stored, and
        // only the note of what a writer would undo names the first stop.
        if (!gradient->GetStops().empty()) note(fill.FgColor, gradient->GetStops().front().Color, kExtFillFg);
        break;
      }
      case kPropTop: replace(borders.Top.Color, ReadBiff8FullColor(prop.Data), kExtTop); break;
      case kPropBottom: replace(borders.Bottom.Color, ReadBiff8FullColor(prop.Data), kExtBottom); break;
      case kPropLeft: replace(borders.Left.Color, ReadBiff8FullColor(prop.Data), kExtLeft); break;
      case kPropRight: replace(borders.Right.Color, ReadBiff8FullColor(prop.Data), kExtRight); break;
      case kPropDiagonal: replace(borders.Diagonal.Color, ReadBiff8FullColor(prop.Data), kExtDiagonal); break;
      case kPropFontColor: {
        TFontRecordList& fonts = target.Fonts();
        if (fonts.Count() > 0) fonts[GetFontIndex(fonts)]->SetColor(fonts, ReadBiff8FullColor(prop.Data));
        break;
      }
      case kPropFontScheme: {
        TFontRecordList& fonts = target.Fonts();
        std::uint8_t value = GetByteChecked(prop.Data, 0);
        TFontScheme scheme = value == 1 ? TFontScheme::Major : value == 2 ? TFontScheme::Minor : TFontScheme::None;
        if (fonts.Count() > 0) fonts[GetFontIndex(fonts)]->SetScheme(fonts, scheme);
        break;
      }
      // Only the low byte of the word is kept: 300 becomes 44.
      case kPropIndent: Indent = static_cast<std::uint8_t>(GetWordChecked(prop.Data, 0)); break;
      default: break;
    }
  }
  // Replace answers the index that the edited set now lives at, and the XF adopts it in place of
  // the index read at the start.
  BorderIndex = target.Borders().Replace(BorderIndex, borders);
  FillIndex = target.Fills().Replace(FillIndex, fill);
}

void TBiff8XFMap::ApplyXFExt(const TMiscRecordList& records, TXFFormatTarget& target) {
  for (const auto& record : records) {
    const auto* ext = dynamic_cast<const TXFExtRecord*>(record.get());
    if (!ext) continue;
    // The XF number counts all XFs in file order; positions_ turns it into a list and an index,
    // and numbers past the XFs read are skipped.
    const std::int32_t number = ext->GetXFIndex();
    if (number < 0 || number >= PositionCount()) continue;
    const TPos& pos = positions_[static_cast<std::size_t>(number)];
    TXFRecordList& list = ListOf(pos.IsStyle);
    list[pos.Index]->ApplyXFExt(*ext, target);
    // Indent, border index and fill index all feed the XF's hash, so the list's lookup must be
    // rebuilt after each change.
    list.InvalidateLookup();
  }
}

}  // namespace tabulor
