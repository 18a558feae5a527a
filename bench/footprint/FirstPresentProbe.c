// Preloaded into a program (LD_PRELOAD) to time its start-up: at the return of its first
// SDL_RenderPresent it writes CLOCK_MONOTONIC in nanoseconds to the descriptor named by
// FIRST_PRESENT_FD and ends the process, so both sides of a comparison stop at the same point
// and neither pays for its shutdown.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer* renderer) {
    void (*real)(SDL_Renderer*) = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (real) real(renderer);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fd = getenv("FIRST_PRESENT_FD");
    if (fd) {
        char line[64];
        int n = snprintf(line, sizeof line, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        if (write(atoi(fd), line, (size_t)n) != n) _exit(3);
    }
    _exit(0);
}
