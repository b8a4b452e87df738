#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Core/Exceptions.h"

namespace tabulor {

class ISheetLoadTarget;
class IGlobalsLoadTarget;
class TWorkbookLoader;
class TBaseRecordLoader;
class TSheetInfo;
struct TLoaderInfo;
class TContinueRecord;

using TRecordBytes = std::vector<std::uint8_t>;

// Position of the record being loaded: 0-based row and column, XF already mapped to a cell XF.
struct TRCX {
  std::int32_t Row = 0;
  std::int32_t Col = 0;
  std::int32_t XF = 0;
};

// Base of every record of the workbook model. A record has exactly one owner: the loader hands it
// over with LoadIntoWorkbook / LoadIntoSheet, which take the owning pointer of the record itself.
// They return nullptr when the record found a place of its own (or was consumed), and give the
// record back when it has none: the section then keeps it in its list of other records.
class TBaseRecord {
 public:
  virtual ~TBaseRecord() = default;
  TBaseRecord() = default;
  TBaseRecord(const TBaseRecord&) = default;
  TBaseRecord& operator=(const TBaseRecord&) = delete;

  // A deep copy for a copied sheet; nullptr for a null record.
  static std::unique_ptr<TBaseRecord> CopyTo(const TBaseRecord* record, const TSheetInfo* info);

  virtual std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const { return Clone(); }
  // A full copy of the record (its body and continuation pieces included).
  virtual std::unique_ptr<TBaseRecord> Clone() const = 0;
  virtual std::int32_t GetId() const = 0;
  // Saved size with the 4-byte record headers, and of the bodies alone.
  virtual std::int32_t TotalSize() const = 0;
  virtual std::int32_t TotalSizeNoHeaders() const = 0;

  virtual std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet,
                                                     TRCX& rcx, TLoaderInfo& info,
                                                     TBaseRecordLoader* loader) {
    return self;
  }
  virtual std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self,
                                                        IGlobalsLoadTarget& globals,
                                                        TWorkbookLoader* loader) {
    return self;
  }

  // Records that cannot be continued raise adapter error 4.
  virtual void AddContinue(std::unique_ptr<TContinueRecord> piece);
  virtual std::int32_t CompareTo(const TBaseRecord& other) const { return 0; }
};

// A record kept as its raw body, with the bodies of the records that continue it.
// Continuation pieces are kept in order in a vector owned by the record.
class TxBaseRecord : public TBaseRecord {
 public:
  TxBaseRecord(std::int32_t id, TRecordBytes data) : Id(id), Data(std::move(data)) {}
  TxBaseRecord(const TxBaseRecord& other);

  std::int32_t Id;
  TRecordBytes Data;

  std::unique_ptr<TBaseRecord> Clone() const override;
  std::int32_t GetId() const override { return Id; }
  std::int32_t TotalSize() const override;
  std::int32_t TotalSizeNoHeaders() const override;
  // Appends the piece after the last one.
  void AddContinue(std::unique_ptr<TContinueRecord> piece) override;

  // Piece 0 is the record's own body, piece k its k-th continuation.
  std::size_t PieceCount() const { return 1 + Continues.size(); }
  const TRecordBytes& PieceData(std::size_t piece) const;
  std::int32_t PieceId(std::size_t piece) const;
  const std::vector<std::unique_ptr<TContinueRecord>>& ContinuePieces() const { return Continues; }

  // Range-checked accessors of the own body (never the continuation pieces).
  std::uint16_t GetWord(std::int64_t pos) const;
  std::int16_t GetSmallInt(std::int64_t pos) const;
  void SetWord(std::int64_t pos, std::int64_t value);
  std::int64_t GetCardinal(std::int64_t pos) const;
  void SetCardinal(std::int64_t pos, std::int64_t value);
  TRecordBytes CopyData(std::int64_t pos, std::int64_t count) const;
  std::int32_t DataSize() const { return static_cast<std::int32_t>(Data.size()); }

  // CompleteShortBody and HoldsSetting below, on the record's own body.
  void CompleteShortBody(const TRecordBytes& defaults, std::span<const int> fieldEnds);
  bool HoldsSetting(std::size_t size) const;

 protected:
  std::vector<std::unique_ptr<TContinueRecord>> Continues;
  friend class TRecordReader;
};

// Records that hold only settings the conversion never reads (a window, column widths, fonts,
// styles, print settings) take defaults for what they cannot say, where a record the conversion
// reads from is refused: the trace notes each such record by its name.

// Notes that a record of `id` held `held` bytes of the `full` its fields give it (0 where they
// cannot say how many), and that the settings it lacks take their defaults.
void NoteShortRecord(std::int32_t id, std::size_t held, std::size_t full);

// A body cut short, or whose fields cannot be read as they stand: the leading fields it holds whole
// keep their values, the others take those of `defaults`, a whole body of its kind, and the trace
// notes it; so no getter reads past the body later. fieldEnds: where each field that may be kept
// ends, ascending (the fields past the last of them always come from `defaults`). full: the size
// the body's own fields give it, 0 where they cannot say.
void DefaultCutFields(std::int32_t id, TRecordBytes& body, const TRecordBytes& defaults, std::span<const int> fieldEnds,
                      std::size_t full);

// DefaultCutFields for a record of one size, `defaults` being its whole body: a body that holds as
// many bytes stays as it is.
void CompleteShortBody(std::int32_t id, TRecordBytes& body, const TRecordBytes& defaults, std::span<const int> fieldEnds);

// Whether a body of `held` bytes holds the `size` its setting takes; when it does not, the trace
// notes that the setting takes its default.
bool HoldsSetting(std::int32_t id, std::size_t held, std::size_t size);

// A record made by `make` from a body that holds the `full` bytes its fields give it (0 where they
// cannot say) and reads; from the body with DefaultCutFields applied otherwise.
template <class Make>
auto MakeWithDefaults(std::int32_t id, TRecordBytes body, std::size_t full, const TRecordBytes& defaults,
                      std::span<const int> fieldEnds, Make make) -> decltype(make(body)) {
  if (full != 0 && body.size() >= full) {
    try {
      return make(body);
    } catch (const EVevaRuzException&) {
      // Its fields hold together only by their sizes: what they say cannot be read.
      full = 0;
    }
  }
  DefaultCutFields(id, body, defaults, fieldEnds, full);
  return make(body);
}

// Properties of a list (XFEXT, STYLEEX): each a type word, the word of its own size with these
// four bytes, and its data. The leading properties from `first` that lie whole in the body (and
// that `readable` takes, where given) are kept, the count word at `countAt` becomes their number
// and the bytes after them go; the trace notes it. False when all the count word lists are whole.
bool KeepWholeProperties(std::int32_t id, TRecordBytes& body, std::size_t countAt, std::size_t first,
                         const std::function<bool(std::uint16_t type, std::span<const std::uint8_t> data)>& readable = {});

// One piece of a continued body. Its id is that of the record that carried the piece.
class TContinueRecord : public TxBaseRecord {
 public:
  TContinueRecord(std::int32_t id, TRecordBytes data) : TxBaseRecord(id, std::move(data)) {}
  std::unique_ptr<TBaseRecord> Clone() const override;
};

// Base of the row record and the cell records. Row, column and XF live in the cell list.
class TBaseRowColRecord : public TBaseRecord {
 public:
  virtual bool NeedsArrange() const { return false; }
  virtual std::int32_t GetPxlId() const = 0;
  std::int32_t TotalSize() const override { return TotalSizeNoHeaders() + 4; }
  std::int32_t TotalSizeNoHeaders() const override { return 4; }
};

// A record whose value its owner takes over while loading; it is never kept or written.
class TNotStorableRecord : public TBaseRecord {
 public:
  std::unique_ptr<TBaseRecord> DoCopyTo(const TSheetInfo* info) const override;
  std::int32_t GetId() const override { return -1; }
  std::int32_t TotalSize() const override;
  std::int32_t TotalSizeNoHeaders() const override;
  // Both free the record; subclasses take their value first.
  std::unique_ptr<TBaseRecord> LoadIntoSheet(std::unique_ptr<TBaseRecord> self, ISheetLoadTarget& sheet, TRCX& rcx,
                                             TLoaderInfo& info, TBaseRecordLoader* loader) override {
    return nullptr;
  }
  std::unique_ptr<TBaseRecord> LoadIntoWorkbook(std::unique_ptr<TBaseRecord> self, IGlobalsLoadTarget& globals,
                                                TWorkbookLoader* loader) override {
    return nullptr;
  }
};

// One boolean option record: true exactly when the body starts with the word 1.
class TBoolRecord : public TNotStorableRecord {
 public:
  explicit TBoolRecord(std::span<const std::uint8_t> data);
  explicit TBoolRecord(bool value) : Value(value) {}
  bool Value = false;
  std::unique_ptr<TBaseRecord> Clone() const override { return std::make_unique<TBoolRecord>(Value); }
  // The size an owner counts for such a record: header and one word.
  static constexpr std::int32_t SavedSize = 6;
};

// Reads the next record through a loader when a continued body runs out of pieces.
class TNextRecordSource {
 public:
  virtual ~TNextRecordSource() = default;
  // The next record of the stream (read as in the globals section); nullptr for a dropped record.
  virtual std::unique_ptr<TBaseRecord> ReadNextRecord() = 0;
};

// A read position in a continued body: the record, the piece and the offset in that piece.
class TRecordReader {
 public:
  TRecordReader(TxBaseRecord& record, std::size_t position = 0, std::size_t piece = 0);

  TxBaseRecord& Record() const { return *record_; }
  std::size_t Piece() const { return piece_; }
  std::size_t Position() const { return position_; }
  const TRecordBytes& PieceData() const { return record_->PieceData(piece_); }
  bool HasNextPiece() const { return piece_ + 1 < record_->PieceCount(); }
  // Bytes from the position to the end of the last piece.
  std::int64_t BytesLeft() const;

  // Copies count bytes into buffer from `start`, moving on along the pieces as they run out.
  // With a source, a missing piece is fetched from the stream: it must be a raw record of the id
  // of the piece being left (adapter error 14 otherwise).
  void ReadBytes(std::span<std::uint8_t> buffer, std::size_t count, std::size_t start = 0,
                 TNextRecordSource* source = nullptr);
  void ReadBytesFill(std::span<std::uint8_t> buffer) { ReadBytes(buffer, buffer.size(), 0, nullptr); }
  std::uint8_t ReadByte();
  std::uint16_t ReadWord();
  std::uint32_t ReadCardinal();

  // Moves to the start of the next piece, its first byte being an option byte that the caller
  // reads itself (string characters); adapter error 14 when there is none.
  void MoveToNextPiece();
  // Moves on inside the current piece; the range error when that passes its end.
  void AdvanceInPiece(std::size_t count);

 private:
  void EnterNextPiece();

  TxBaseRecord* record_;
  std::size_t piece_;
  std::size_t position_;
  // Bytes of the pieces after the current one, so that BytesLeft needs no walk over them.
  std::int64_t afterCurrent_ = 0;
};

// Reading across continuation pieces in the free-function form the record decoders use.
inline void ReadRecordBytes(TRecordReader& reader, std::span<std::uint8_t> buffer, TNextRecordSource* loader,
                            std::size_t count, std::size_t start) {
  reader.ReadBytes(buffer, count, start, loader);
}
inline void ReadRecordBytesFill(TRecordReader& reader, std::span<std::uint8_t> buffer) { reader.ReadBytesFill(buffer); }

}  // namespace tabulor
