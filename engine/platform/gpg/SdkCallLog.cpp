/*
 * Logs each call first, then passes it synchronously to the single hook, if one is set.
 */
#include "engine/platform/gpg/SdkCallLog.h"

#include <utility>

#include "engine/base/Log.h"

namespace gpg {
namespace {
// Built on first use, so a hook can be set even during static initialisation.
SdkCallLog::Hook& hook() {
    static SdkCallLog::Hook h;
    return h;
}
}  // namespace

void SdkCallLog::setHook(Hook h) {
    hook() = std::move(h);
}

void SdkCallLog::record(const SdkCall& call) {
    engine::log("gpg: %s (desktop, no game services)", call.operation.c_str());
    if (hook()) hook()(call);
}

}  // namespace gpg
