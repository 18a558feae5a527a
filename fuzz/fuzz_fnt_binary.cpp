// libFuzzer target for the binary form of the bitmap-font reader: an input without the version 3
// header gets one, so every run reaches the block reader.
#include "FontFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.substr(0, 3) == "BMF") {
        fuzz::readFont(bytes);
    } else {
        fuzz::readFont("BMF\x03" + std::string(bytes));
    }
    return 0;
}
