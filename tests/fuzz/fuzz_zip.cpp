// Zip reader: directory parsing, local headers, stored and deflated entry streams.
#include "FuzzCommon.h"
#include "XlsAdapter/zip/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tabulor;
    TMemoryStream stream = fuzz::StreamOf(data, size);
    try {
        TZippyReader zip;
        // Inflated data is limited to 4 MiB (4 << 20).
        zip.SetInflateLimit(4 << 20);
        zip.Open(&stream, false);
        for (std::size_t i = 0; i < zip.Files().Count(); ++i) {
            // Each entry has its own try, so one bad entry does not stop the rest.
            try {
                auto entry = zip.GetStream(zip.Files().GetItemsByIndex(i).FileName);
                // The last Drain argument changes per entry as 1 + (i * 977) % 70000: entry 0
                // gives 1, entry 1 gives 978, entry 100 gives 27701.
                fuzz::Drain(*entry, 1 << 20, 1 + (i * 977) % 70000);
            } catch (const EVevaRuzException&) {
            }
        }
    } catch (const EVevaRuzException&) {
    }
    return 0;
}
