// Leaks on purpose: the sanitizer build's control, which passes only if the leak checker says so.
// Were leak checks turned off, every leak the other tests have would pass unseen.
#include <cstdio>

int main() {
    int* lost = new int[64];
    lost[0] = 1;
    std::printf("lost %d\n", lost[0]);
    lost = nullptr;  // the one pointer to it gone
    return lost == nullptr ? 0 : 1;
}
