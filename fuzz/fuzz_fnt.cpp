// libFuzzer target for the bitmap-font reader: the input is read as a .fnt in whichever form its
// content says, and a font that reads is laid out as a label.
#include "FontFuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readFont(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
