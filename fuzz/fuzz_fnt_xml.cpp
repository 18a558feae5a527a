// libFuzzer target for the XML form of the bitmap-font reader: an input that does not open as XML
// is put inside <font>, so every run reaches the XML reader.
#include "FontFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty() && bytes.front() == '<') {
        fuzz::readFont(bytes);
    } else {
        fuzz::readFont("<font>" + std::string(bytes) + "</font>");
    }
    return 0;
}
