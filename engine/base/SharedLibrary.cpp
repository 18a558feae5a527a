/*
 * Loads a library with dlopen on first demand and keeps that one result, handle or error text, for
 * later calls.
 */
#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

bool SharedLibrary::open() {
    std::call_once(once_, [this] {
        // RTLD_NOW makes an unresolved function fail here, not when it is first called.
        handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = why ? why : "cannot be opened";
        }
    });
    return handle_ != nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace engine
