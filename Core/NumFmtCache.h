#pragma once
// Compiled number formats, kept by format text so that a sheet of a million cells in a handful
// of formats compiles each format once.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Core/FormatSettings.h"
#include "Core/NumFmtCompiled.h"

namespace tabulor {

class TNumberFormatCache {
 public:
  // More distinct formats than this (a hostile file can hold tens of thousands) start the
  // cache afresh rather than letting it grow without bound.
  static constexpr size_t kMaxEntries = 4096;

  // The format compiled with the content of `settings`. The entries belong to one content of
  // the settings: other content (another instance, or the process settings changed in place)
  // drops them. The instance's stamp spares comparing the content while it stays the same.
  std::shared_ptr<const TCompiledFormat> Get(std::u16string_view format, const TVevaRuzFormatSettings& settings);
  // The same for a settings record of no instance: its content is compared at every call.
  std::shared_ptr<const TCompiledFormat> Get(std::u16string_view format, const TFormatSettings& settings);
  void Clear();
  size_t Size() const;

  // The cache of the number format engine's entry points.
  static TNumberFormatCache& Shared();

 private:
  std::shared_ptr<const TCompiledFormat> GetLocked(std::u16string_view format, const TFormatSettings& settings,
                                                   uint64_t stamp);

  // Lookups by string_view, so that a hit allocates nothing.
  struct THash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
  };
  mutable std::mutex Mutex_;
  // The content the entries were compiled with, and the stamp it was last confirmed under
  // (0: none).
  bool HasSettings_ = false;
  TFormatSettings Settings_;
  uint64_t Stamp_ = 0;
  std::unordered_map<std::u16string, std::shared_ptr<const TCompiledFormat>, THash, std::equal_to<>> Entries_;
};

}  // namespace tabulor
