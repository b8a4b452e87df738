// XML reader: every move, attribute access and text read the loaders use, steered by the input.
#include "Core/XmlReader.h"
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tabulor;
    TMemoryStream stream = fuzz::StreamOf(data, size);
    try {
        TXmlReader xml(stream);
        // Values longer than 1 MiB (1 << 20) are limited by the reader.
        xml.SetMaxValueLength(1 << 20);
        std::u16string text;
        // The walk ends after 100000 steps or when Read reports no more nodes.
        for (std::size_t step = 0; step < 100000; ++step) {
            if (!xml.Read()) break;
            xml.GetAttributes();
            xml.GetAttribute(u"r");
            // Namespace lookups have their own try, so a failure there does not end the walk.
            try {
                xml.NamespaceUri();
                xml.GetAttribute(u"id", u"urn:x");
            } catch (const EVevaRuzException&) {
            }
            // End elements get no content read.
            if (xml.IsEndElement()) continue;
            // The input's own bytes, cycled, choose the action: step 7 of a 5-byte input uses byte
            // 2, taken modulo 6.
            switch (data[step % size] % 6) {
                case 0: xml.ReadTextContent(text); break;
                case 1: xml.Skip(); break;
                case 2: xml.ReadInnerXml(); break;
                case 3: xml.ReadOuterXml(); break;
                case 4: xml.ReadValue(); break;
                default: break;
            }
        }
    } catch (const EVevaRuzException&) {
    }
    return 0;
}
