#include "Core/NumFmtCache.h"

namespace tabulor {

std::shared_ptr<const TCompiledFormat> TNumberFormatCache::Get(std::u16string_view format,
                                                               const TFormatSettings& settings) {
  std::lock_guard<std::mutex> lock(Mutex_);
  if (Settings_ != &settings) {
    Entries_.clear();
    Settings_ = &settings;
    Generation_.fetch_add(1, std::memory_order_acq_rel);
  }
  auto it = Entries_.find(format);
  if (it != Entries_.end()) return it->second;
  if (Entries_.size() >= kMaxEntries) Entries_.clear();
  auto compiled = std::make_shared<const TCompiledFormat>(format, settings);
  Entries_.emplace(std::u16string(format), compiled);
  return compiled;
}

void TNumberFormatCache::Clear() {
  std::lock_guard<std::mutex> lock(Mutex_);
  Entries_.clear();
  Settings_ = nullptr;
  Generation_.fetch_add(1, std::memory_order_acq_rel);
}

size_t TNumberFormatCache::Size() const {
  std::lock_guard<std::mutex> lock(Mutex_);
  return Entries_.size();
}

TNumberFormatCache& TNumberFormatCache::Shared() {
  static TNumberFormatCache cache;
  return cache;
}

}  // namespace tabulor
