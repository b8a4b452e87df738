#pragma once
// The workbook code's exception hierarchy. Every exception it raises derives from
// EVevaRuzException, which derives from std::exception, so one catch handles them all.
#include <cstdint>
#include <exception>
#include <string>

namespace tabulor {

class EVevaRuzException : public std::exception {
public:
    explicit EVevaRuzException(std::u16string message);
    const std::u16string& Message() const noexcept { return message_; }
    // UTF-8 form of Message().
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::u16string message_;
    std::string utf8_;
};

// A numbered core message; ErrorCode is 0 when raised from a text alone.
class EVevaRuzCoreException : public EVevaRuzException {
public:
    explicit EVevaRuzCoreException(std::u16string message, std::int32_t code = 0)
        : EVevaRuzException(std::move(message)), ErrorCode(code) {}
    std::int32_t ErrorCode;
};

// A numbered reader message (XlsErr).
class EVevaRuzXlsAdapterException : public EVevaRuzException {
public:
    EVevaRuzXlsAdapterException(std::u16string message, std::int32_t code)
        : EVevaRuzException(std::move(message)), ErrorCode(code) {}
    std::int32_t ErrorCode;
};

// A reader message that says what is wrong with a record but not where: the loop that reads the
// record puts the record's place in front of `Fault` (RaiseAgainWithRecordPlace). Raised outside
// such a loop, Message() holds the fault alone.
class ERecordFault : public EVevaRuzXlsAdapterException {
public:
    ERecordFault(std::u16string message, std::int32_t code, std::u16string fault)
        : EVevaRuzXlsAdapterException(std::move(message), code), Fault(std::move(fault)) {}
    std::u16string Fault;
};

// An index, range or overflow check failed: the value would have wrapped or read outside
// its bounds.
class ERangeError : public EVevaRuzException {
public:
    using EVevaRuzException::EVevaRuzException;
};

// Text that should hold a number, a date or similar did not.
class EConvertError : public EVevaRuzException {
public:
    using EVevaRuzException::EVevaRuzException;
};

// A stream delivered fewer bytes than the caller needs.
class EReadError : public EVevaRuzException {
public:
    using EVevaRuzException::EVevaRuzException;
};

// A stream took fewer bytes than the caller wrote.
class EWriteError : public EVevaRuzException {
public:
    using EVevaRuzException::EVevaRuzException;
};

[[noreturn]] void RaiseRangeError(const std::u16string& what);

}  // namespace tabulor
