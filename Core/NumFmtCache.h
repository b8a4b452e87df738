#pragma once
// Compiled number formats, kept by format text so that a sheet of a million cells in a handful
// of formats compiles each format once.

#include <atomic>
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

  // The format compiled with `settings`. Entries compiled with other settings are dropped: a
  // host that changes the settings record in place calls Clear().
  std::shared_ptr<const TCompiledFormat> Get(std::u16string_view format, const TFormatSettings& settings);
  void Clear();
  size_t Size() const;
  // Changes whenever compiled formats stop being valid (Clear, other settings), so that a
  // holder of formats resolved earlier knows to resolve them again.
  uint64_t Generation() const { return Generation_.load(std::memory_order_acquire); }

  // The cache of the number format engine's entry points.
  static TNumberFormatCache& Shared();

 private:
  // Lookups by string_view, so that a hit allocates nothing.
  struct THash {
    using is_transparent = void;
    size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
  };
  mutable std::mutex Mutex_;
  const TFormatSettings* Settings_ = nullptr;
  std::atomic<uint64_t> Generation_{0};
  std::unordered_map<std::u16string, std::shared_ptr<const TCompiledFormat>, THash, std::equal_to<>> Entries_;
};

}  // namespace tabulor
