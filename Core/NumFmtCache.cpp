/*
 * Both Get overloads take the mutex and call GetLocked. GetLocked first makes sure the entries
 * belong to the given settings, then looks up the format text, compiling and storing it on a miss.
 * Results are shared pointers, so a caller's compiled format stays usable after the cache drops
 * it.
 */
#include "Core/NumFmtCache.h"

namespace tabulor {

std::shared_ptr<const TCompiledFormat> TNumberFormatCache::Get(std::u16string_view format,
                                                               const TVevaRuzFormatSettings& settings) {
  std::lock_guard<std::mutex> lock(Mutex_);
  return GetLocked(format, settings.Settings(), settings.Stamp());
}

std::shared_ptr<const TCompiledFormat> TNumberFormatCache::Get(std::u16string_view format,
                                                               const TFormatSettings& settings) {
  std::lock_guard<std::mutex> lock(Mutex_);
  return GetLocked(format, settings, 0);
}

std::shared_ptr<const TCompiledFormat> TNumberFormatCache::GetLocked(std::u16string_view format,
                                                                     const TFormatSettings& settings, uint64_t stamp) {
  // The content is compared only when there is no stamp or the stamp changed, and entries are
  // dropped only when the content really differs; two own-copy instances with equal content keep
  // the entries and just move Stamp_.
  if (stamp == 0 || stamp != Stamp_) {
    if (!HasSettings_ || !(Settings_ == settings)) {
      Entries_.clear();
      Settings_ = settings;
      HasSettings_ = true;
    }
    Stamp_ = stamp;
  }
  auto it = Entries_.find(format);
  if (it != Entries_.end()) return it->second;
  // Reaching kMaxEntries empties the whole map, so the new format becomes its only entry.
  if (Entries_.size() >= kMaxEntries) Entries_.clear();
  auto compiled = std::make_shared<const TCompiledFormat>(format, settings);
  Entries_.emplace(std::u16string(format), compiled);
  return compiled;
}

void TNumberFormatCache::Clear() {
  std::lock_guard<std::mutex> lock(Mutex_);
  Entries_.clear();
  HasSettings_ = false;
  // Resetting HasSettings_ makes the next Get adopt its settings without comparing them.
  Stamp_ = 0;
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
