/*
 * Implements the raw record model: records that keep their body with ordered continuation pieces,
 * helpers that complete short bodies from defaults or trim property lists while noting it in the
 * trace, and a reader that walks across pieces. TxBaseRecord owns its pieces. TRecordReader holds
 * a pointer to such a record, a piece index and an offset, and caches the byte count of the later
 * pieces. ReadBytes can append pieces fetched from a TNextRecordSource, so the record grows while
 * it is being read.
 */
#include "XlsAdapter/model/BaseRecords.h"

#include <algorithm>
#include <limits>

#include "Core/ErrorInfo.h"
#include "Core/Messages.h"
#include "Core/TextConvert.h"
#include "XlsAdapter/model/BiffRecordIds.h"
#include "XlsAdapter/model/RecordBytes.h"

namespace tabulor {

namespace {
constexpr std::int32_t kHeaderImageGroupId = 0x0866;
// Records of that id carry 14 bytes of their own header fields before the continued data.
constexpr std::size_t kHeaderImageGroupSkip = 14;
}  // namespace

// A null record gives nullptr. Otherwise the virtual DoCopyTo decides, and by default it returns
// Clone.
std::unique_ptr<TBaseRecord> TBaseRecord::CopyTo(const TBaseRecord* record, const TSheetInfo* info) {
  return record ? record->DoCopyTo(info) : nullptr;
}

// The piece is destroyed while the error unwinds, because this record takes no ownership of it.
void TBaseRecord::AddContinue(std::unique_ptr<TContinueRecord>) { RaiseAdapterError(XlsErr::ExcelInvalid); }

void NoteShortRecord(std::int32_t id, std::size_t held, std::size_t full) {
  const std::u16string_view known = BiffRecordName(static_cast<std::uint16_t>(id));
  // Ids the name table does not know still get a readable name from BiffRecordText.
  const std::u16string name = known.empty() ? BiffRecordText(static_cast<std::uint16_t>(id)) : std::u16string(known);
  // A full of 0 means the size is unknown, so the text gives only the readable prefix. For
  // example, held 6 and full 10 give "holds 6 of its 10 bytes".
  const std::u16string what =
      full != 0 ? u"holds " + IntToText(static_cast<std::int64_t>(held)) + u" of its " +
                      IntToText(static_cast<std::int64_t>(full)) + u" bytes"
                : u"cannot be read past its first " + IntToText(static_cast<std::int64_t>(held)) + u" bytes";
  ReportIgnoredSetting(name, u"The " + name + u" record " + what + u": the settings it lacks take their defaults.");
}

void DefaultCutFields(std::int32_t id, TRecordBytes& body, const TRecordBytes& defaults, std::span<const int> fieldEnds,
                      std::size_t full) {
  std::size_t whole = 0;
  // The loop keeps the last end that fits in both body and defaults, so ends must ascend. For
  // example, ends {2,4,8}, a body of 6 bytes and defaults of 10 give whole 4.
  for (int end : fieldEnds)
    if (static_cast<std::size_t>(end) <= body.size() && static_cast<std::size_t>(end) <= defaults.size())
      whole = static_cast<std::size_t>(end);
  // With a known full size the note reports the bytes actually held; otherwise it reports only the
  // prefix being kept.
  NoteShortRecord(id, full != 0 ? body.size() : whole, full);
  TRecordBytes completed = defaults;
  // In the example, bytes 0 to 3 come from the body and bytes 4 to 9 from defaults, so the body
  // becomes 10 bytes long.
  std::copy_n(body.begin(), whole, completed.begin());
  body = std::move(completed);
}

void CompleteShortBody(std::int32_t id, TRecordBytes& body, const TRecordBytes& defaults, std::span<const int> fieldEnds) {
  // A body at least as long as defaults, extra bytes included, is left untouched.
  if (body.size() < defaults.size()) DefaultCutFields(id, body, defaults, fieldEnds, defaults.size());
}

bool HoldsSetting(std::int32_t id, std::size_t held, std::size_t size) {
  if (held >= size) return true;
  NoteShortRecord(id, held, size);
  return false;
}

bool KeepWholeProperties(std::int32_t id, TRecordBytes& body, std::size_t countAt, std::size_t first,
                         const std::function<bool(std::uint16_t, std::span<const std::uint8_t>)>& readable) {
  const std::size_t count = GetWordChecked(body, static_cast<std::int64_t>(countAt));
  std::size_t pos = first, held = 0;
  for (; held < count; ++held) {
    // Comparing pos with the size first keeps the subtraction from wrapping. A property needs at
    // least its 4-byte type and size words.
    if (pos > body.size() || body.size() - pos < 4) break;
    const std::size_t size = GetWordChecked(body, static_cast<std::int64_t>(pos + 2));
    // A declared size under 4 would give a negative data length and never advance pos.
    if (size < 4 || size > body.size() - pos) break;
    const std::span<const std::uint8_t> data = std::span<const std::uint8_t>(body).subspan(pos + 4, size - 4);
    if (readable && !readable(GetWordChecked(body, static_cast<std::int64_t>(pos)), data)) break;
    pos += size;
  }
  // Every listed property was whole and accepted, so the body is unchanged.
  if (held == count) return false;
  // For example, count 3 from first 20 with sizes 8 and 12, then a third claiming 50 with 10 bytes
  // left, gives held 2 and pos 40. The count word becomes 2 and the body is cut to 40 bytes.
  NoteShortRecord(id, std::min(pos, body.size()), 0);
  SetWordChecked(body, static_cast<std::int64_t>(countAt), static_cast<std::int64_t>(held));
  body.resize(std::min(pos, body.size()));
  return true;
}

void TxBaseRecord::CompleteShortBody(const TRecordBytes& defaults, std::span<const int> fieldEnds) {
  tabulor::CompleteShortBody(Id, Data, defaults, fieldEnds);
}

bool TxBaseRecord::HoldsSetting(std::size_t size) const { return tabulor::HoldsSetting(Id, Data.size(), size); }

// Owned pieces cannot be shared, so each is rebuilt from its id and data.
TxBaseRecord::TxBaseRecord(const TxBaseRecord& other) : TBaseRecord(other), Id(other.Id), Data(other.Data) {
  Continues.reserve(other.Continues.size());
  for (const auto& piece : other.Continues)
    Continues.push_back(std::make_unique<TContinueRecord>(piece->Id, piece->Data));
}

std::unique_ptr<TBaseRecord> TxBaseRecord::Clone() const { return std::make_unique<TxBaseRecord>(*this); }

std::int32_t TxBaseRecord::TotalSizeNoHeaders() const {
  // The sum is made in 64 bits so that an overflow past int32 is detected rather than wrapped.
  std::int64_t size = static_cast<std::int64_t>(Data.size());
  for (const auto& piece : Continues) size += static_cast<std::int64_t>(piece->Data.size());
  if (size > std::numeric_limits<std::int32_t>::max()) RaiseRangeError(u"record size overflow");
  return static_cast<std::int32_t>(size);
}

std::int32_t TxBaseRecord::TotalSize() const {
  // Each piece is saved with its own 4-byte header. For example, a 100-byte body with two 50-byte
  // pieces gives 200 + 12 = 212.
  std::int64_t size = TotalSizeNoHeaders() + 4 * static_cast<std::int64_t>(PieceCount());
  if (size > std::numeric_limits<std::int32_t>::max()) RaiseRangeError(u"record size overflow");
  return static_cast<std::int32_t>(size);
}

void TxBaseRecord::AddContinue(std::unique_ptr<TContinueRecord> piece) {
  // A null piece is ignored.
  if (!piece) return;
  // A piece must not bring pieces of its own: they would be read out of order.
  if (piece.get() == this || !piece->Continues.empty()) RaiseAdapterError(XlsErr::ContinueAlreadyAdded);
  Continues.push_back(std::move(piece));
}

const TRecordBytes& TxBaseRecord::PieceData(std::size_t piece) const {
  if (piece == 0) return Data;
  // Index k above 0 maps to Continues[k-1], so the valid range is 0 to PieceCount()-1.
  if (piece > Continues.size()) RaiseRangeError(u"continue piece index");
  return Continues[piece - 1]->Data;
}

std::int32_t TxBaseRecord::PieceId(std::size_t piece) const {
  if (piece == 0) return Id;
  if (piece > Continues.size()) RaiseRangeError(u"continue piece index");
  return Continues[piece - 1]->Id;
}

std::uint16_t TxBaseRecord::GetWord(std::int64_t pos) const { return GetWordChecked(Data, pos); }
std::int16_t TxBaseRecord::GetSmallInt(std::int64_t pos) const { return GetSmallIntChecked(Data, pos); }
void TxBaseRecord::SetWord(std::int64_t pos, std::int64_t value) { SetWordChecked(Data, pos, value); }
std::int64_t TxBaseRecord::GetCardinal(std::int64_t pos) const { return GetCardinalChecked(Data, pos); }
void TxBaseRecord::SetCardinal(std::int64_t pos, std::int64_t value) { SetCardinalChecked(Data, pos, value); }

TRecordBytes TxBaseRecord::CopyData(std::int64_t pos, std::int64_t count) const {
  // The range is checked before the iterators are formed, so none points past the body.
  CheckFieldRange(pos, count, static_cast<std::int64_t>(Data.size()));
  return TRecordBytes(Data.begin() + pos, Data.begin() + pos + count);
}

std::unique_ptr<TBaseRecord> TContinueRecord::Clone() const { return std::make_unique<TContinueRecord>(*this); }

std::unique_ptr<TBaseRecord> TNotStorableRecord::DoCopyTo(const TSheetInfo*) const {
  // These records are consumed while loading, so reaching copy or sizing is an internal error.
  RaiseCoreError(CoreErr::InternalError);
}
std::int32_t TNotStorableRecord::TotalSize() const { RaiseCoreError(CoreErr::InternalError); }
std::int32_t TNotStorableRecord::TotalSizeNoHeaders() const { RaiseCoreError(CoreErr::InternalError); }

TBoolRecord::TBoolRecord(std::span<const std::uint8_t> data)
    : Value(data.size() >= 2 && GetWordChecked(data, 0) == 1) {}

TRecordReader::TRecordReader(TxBaseRecord& record, std::size_t position, std::size_t piece)
    : record_(&record), piece_(piece), position_(position) {
  // afterCurrent_ starts as the sum of all pieces after the starting one.
  for (std::size_t p = piece_ + 1; p < record_->PieceCount(); ++p)
    afterCurrent_ += static_cast<std::int64_t>(record_->PieceData(p).size());
}

std::int64_t TRecordReader::BytesLeft() const {
  const auto& data = PieceData();
  // A position past the piece's end counts as nothing left in it.
  std::int64_t left = position_ <= data.size() ? static_cast<std::int64_t>(data.size() - position_) : 0;
  return left + afterCurrent_;
}

void TRecordReader::EnterNextPiece() {
  ++piece_;
  position_ = 0;
  // Subtracting the new current piece keeps afterCurrent_ equal to the bytes of the later pieces.
  afterCurrent_ -= static_cast<std::int64_t>(PieceData().size());
}

void TRecordReader::MoveToNextPiece() {
  if (!HasNextPiece()) RaiseAdapterError(XlsErr::ErrorReadingRecord);
  EnterNextPiece();
}

void TRecordReader::AdvanceInPiece(std::size_t count) {
  CheckFieldRange(static_cast<std::int64_t>(position_), static_cast<std::int64_t>(count),
                  static_cast<std::int64_t>(PieceData().size()));
  position_ += count;
}

void TRecordReader::ReadBytes(std::span<std::uint8_t> buffer, std::size_t count, std::size_t start,
                              TNextRecordSource* source) {
  if (count == 0) return;
  // The check is written as a subtraction so that start + count cannot overflow.
  if (start > buffer.size() || count > buffer.size() - start) RaiseRangeError(u"read buffer too small");
  std::size_t dest = start;
  std::size_t remaining = count;
  while (remaining > 0) {
    const TRecordBytes* data = &PieceData();
    if (position_ > data->size()) RaiseAdapterError(XlsErr::ErrorReadingRecord);
    if (position_ == data->size()) {
      if (!HasNextPiece()) {
        if (!source) RaiseAdapterError(XlsErr::ErrorReadingRecord);
        std::int32_t leftId = record_->PieceId(piece_);
        // The fetched record becomes a new last piece, and its body is moved into it.
        // afterCurrent_ stays 0 because that piece becomes the current one.
        std::unique_ptr<TBaseRecord> next = source->ReadNextRecord();
        auto* raw = dynamic_cast<TxBaseRecord*>(next.get());
        if (!raw || raw->Id != leftId)
          RaiseAdapterError(XlsErr::ErrorReadingRecord);
        record_->Continues.push_back(std::make_unique<TContinueRecord>(raw->Id, std::move(raw->Data)));
        ++piece_;
        // If the fetched body is shorter than the skip, the next pass raises at the position
        // check.
        position_ = leftId == kHeaderImageGroupId ? kHeaderImageGroupSkip : 0;
      } else {
        EnterNextPiece();
      }
      continue;
    }
    // For example, count 10 with 6 bytes left in piece 0 and an 8-byte piece 1 copies 6, enters
    // piece 1, copies 4 and leaves position at 4.
    std::size_t take = std::min(remaining, data->size() - position_);
    std::copy_n(data->begin() + static_cast<std::ptrdiff_t>(position_), take, buffer.begin() + dest);
    position_ += take;
    dest += take;
    remaining -= take;
  }
}

std::uint8_t TRecordReader::ReadByte() {
  std::uint8_t b[1];
  // ReadBytesFill passes no source, so these readers raise at the end of the last piece instead of
  // fetching.
  ReadBytesFill(b);
  return b[0];
}

std::uint16_t TRecordReader::ReadWord() {
  std::uint8_t b[2];
  ReadBytesFill(b);
  // The bytes are little-endian: 0x34 then 0x12 give 0x1234.
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t TRecordReader::ReadCardinal() {
  std::uint8_t b[4];
  ReadBytesFill(b);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

}  // namespace tabulor
