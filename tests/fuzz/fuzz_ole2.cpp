// Compound-file reader: header, FAT, DIFAT, mini FAT, directory, lookups and stream reads.
#include "FuzzCommon.h"
#include "XlsAdapter/ole2/Ole2File.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tabulor;
    TMemoryStream stream = fuzz::StreamOf(data, size);
    try {
        TOle2File ole(stream, true);
        // Inputs that are not compound files end the run here.
        if (ole.NotOle2()) return 0;
        const auto entries = ole.Entries();
        // At most 64 entries are visited, and a failure in one does not stop the others.
        for (std::size_t i = 0; i < entries.size() && i < 64; ++i) {
            try {
                // Odd entries use their own name; even ones build a NUL-led path of the first
                // entry's name and this one's.
                const std::u16string name = i % 2 ? entries[i].Name : u'\0' + entries[0].Name + u'\0' + entries[i].Name;
                if (!ole.TrySelectStream(name, true)) continue;
                // The whole stream is read only up to 16 MiB (16 << 20 bytes).
                if (ole.GetStreamSize() <= (16 << 20)) ole.ReadWholeStream();
                ole.SetPosition(0);
                ole.SeekForward(ole.GetStreamSize() / 2);
                std::uint8_t buffer[600];
                // Reads from the middle, clamped to what remains: size 1000 reads 500 bytes from
                // 500, size 2000 reads 600 from 1000.
                ole.Read(buffer, std::size_t(std::min<std::int64_t>(600, ole.GetStreamSize() - ole.GetPosition())));
            } catch (const EVevaRuzException&) {
            }
        }
        // A lookup by a fixed name follows the walk.
        ole.TrySelectStream(u"Workbook", true);
    } catch (const EVevaRuzException&) {
    }
    return 0;
}
