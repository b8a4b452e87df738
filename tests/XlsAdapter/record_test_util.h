#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

#include "XlsAdapter/model/BaseRecords.h"
#include "Core/Exceptions.h"

namespace tabulor::testing {

inline TRecordBytes Bytes(std::initializer_list<int> values) {
  TRecordBytes out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// A raw record whose body is `first` and whose continuation pieces follow in order.
inline std::unique_ptr<TxBaseRecord> Chain(std::int32_t id, TRecordBytes first,
                                           std::initializer_list<TRecordBytes> pieces = {}) {
  auto record = std::make_unique<TxBaseRecord>(id, std::move(first));
  for (const auto& piece : pieces) record->AddContinue(std::make_unique<TContinueRecord>(0x003C, piece));
  return record;
}

// The reader (adapter) error number raised by fn, or -1 when it raised none / another kind.
inline int ReaderErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const EVevaRuzXlsAdapterException& e) {
    return e.ErrorCode;
  } catch (const EVevaRuzException&) {
    return -2;
  }
  return -1;
}

inline int CoreErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const EVevaRuzCoreException& e) {
    return e.ErrorCode;
  } catch (const EVevaRuzException&) {
    return -2;
  }
  return -1;
}

inline bool RaisesRangeError(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ERangeError&) {
    return true;
  }
  return false;
}

}  // namespace tabulor::testing
