/*
 * Answers host calls by method name: the back key raises a quit flag or logs a line, the store
 * calls give a notice, and other names do nothing.
 */
#include "engine/sdl/desktop_host.hpp"

#include <cstring>

#include "engine/jni.hpp"
#include "engine/log.hpp"

namespace engine::sdl {
namespace {

bool quitAsked = false;
DesktopHostBack onBack = DesktopHostBack::Quits;

void standIn(const char* method) {
    if (std::strcmp(method, "BackButtonClicked") == 0) {
        if (onBack == DesktopHostBack::Quits) {
            quitAsked = true;
        } else {
            log("child lock: the back key does not quit; hold Escape to quit");
        }
    } else if (std::strcmp(method, "OpenMoreGame") == 0) {
        notice("more games: not available in the desktop version");
    } else if (std::strcmp(method, "openRateGame") == 0) {
        notice("rate: not available in the desktop version");
    }
}

}  // namespace

void installDesktopHost(DesktopHostBack back) {
    onBack = back;
    jni::setHostStandIn(standIn);
}
void uninstallDesktopHost() {
    // quitAsked is untouched here, so a quit already asked for stands until clearQuitRequest().
    jni::setHostStandIn({});
}
bool quitRequested() {
    return quitAsked;
}
void clearQuitRequest() {
    quitAsked = false;
}

}  // namespace engine::sdl
