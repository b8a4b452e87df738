#pragma once
#include <cstddef>
#include <memory>

#include "Core/ByteHelpers.h"
#include "Core/Stream.h"

namespace tabulor {

// Reads until count bytes have arrived; a read that delivers nothing while bytes are still
// missing raises EReadError "Stream read error" (bytes already read stay in the buffer).
void ReadStreamBufferFully(TStream& stream, void* buffer, std::size_t count);
// The same for writing; raises EWriteError "Stream write Error".
void WriteStreamBufferFully(TStream& stream, const void* buffer, std::size_t count);

std::unique_ptr<TMemoryStream> BytesToStream(TByteView a);
TBytes StreamToBytes(const TMemoryStream& m);

}  // namespace tabulor
