#include "platform/CodePages.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/Cp1252.h"

namespace tabulor {
namespace {

// The iconv name of a code page number as workbooks store it.
std::string IconvName(std::int32_t codePage) {
  switch (codePage) {
    case 367:
    case 20127: return "ASCII";
    case 10000:
    case 32768: return "MACINTOSH";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 65001: return "UTF-8";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    default: return "CP" + std::to_string(codePage);
  }
}

class TIconv {
 public:
  explicit TIconv(const std::string& from) : cd_(iconv_open("UTF-16LE", from.c_str())) {}
  ~TIconv() {
    if (ok()) iconv_close(cd_);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

void AppendUtf16Le(std::u16string& text, const char* p, std::size_t bytes) {
  for (std::size_t i = 0; i + 1 < bytes; i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[i]) | (static_cast<unsigned char>(p[i + 1]) << 8)));
}

// Code pages with combining marks (1258) hold a character back until they know whether a mark
// follows; this writes it out and resets the converter, or the text would lose that letter.
void FlushHeldBack(iconv_t cd, std::u16string& text) {
  char buffer[64];
  char* out = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &out, &outLeft);
  AppendUtf16Le(text, buffer, sizeof buffer - outLeft);
}

std::u16string DecodeWindows1252(std::span<const std::uint8_t> bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (std::uint8_t b : bytes) text.push_back(static_cast<char16_t>(Cp1252ToUnicode(b)));
  return text;
}

bool IsLeadByte(std::int32_t codePage, std::uint8_t b) {
  switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

}  // namespace

std::size_t CodePageTextBytes(std::int32_t codePage, std::span<const std::uint8_t> bytes, std::size_t chars) {
  std::size_t at = 0;
  std::size_t read = 0;
  for (; read < chars && at < bytes.size(); ++read) at += IsLeadByte(codePage, bytes[at]) ? 2 : 1;
  return at + (chars - read);
}

std::u16string DecodeCodePage(std::int32_t codePage, std::span<const std::uint8_t> bytes) {
  std::u16string text;
  if (bytes.empty()) return text;
  // 32769 is the "ANSI Latin I" number of old writers.
  if (codePage == 1252 || codePage == 32769) return DecodeWindows1252(bytes);
  TIconv conv(IconvName(codePage));
  if (!conv.ok()) return DecodeWindows1252(bytes);
  text.reserve(bytes.size());
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  std::size_t inLeft = bytes.size();
  char buffer[512];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t rc = iconv(conv.get(), &in, &inLeft, &out, &outLeft);
    AppendUtf16Le(text, buffer, sizeof buffer - outLeft);
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An undefined byte or a cut double-byte sequence: keep the byte as its own character and
      // start again after it, with the converter reset.
      FlushHeldBack(conv.get(), text);
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*in)));
      ++in;
      --inLeft;
    }
  }
  FlushHeldBack(conv.get(), text);
  return text;
}

}  // namespace tabulor
