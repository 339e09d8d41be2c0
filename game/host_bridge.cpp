/*
 * Turns each request from the game into a call of a static Java method looked up by name. Every
 * operation first raises its counter and only then tries the lookup, so the counts hold even where
 * no host answers. The void operations share callHost, while the advert query does its own lookup
 * because it needs the returned value.
 */
#include "game/host_bridge.hpp"

#include <array>

#include "engine/jni.hpp"
#include "engine/log.hpp"

namespace game {
namespace {

// Indexed by the HostCall value, with Count as the size, so a new operation must be added before
// Count to get a slot.
std::array<int, size_t(HostCall::Count)> asked{};

void count(HostCall call) {
    ++asked[size_t(call)];
}

// Looks the host method up, calls it with `call`, and releases the class on success only.
// Without a Java VM the platform's stand-in, if any, takes the call by name.
template <class Call>
bool callHost(const char* name, const char* signature, Call&& call) {
    engine::jni::StaticMethod m;
    if (!engine::jni::findHostStaticMethod(m, name, signature)) {
        engine::jni::callHostStandIn(name);
        return false;
    }
    call(m);
    // Released after the call, which still needs the class. JNI local references otherwise pile up
    // until native code returns to Java.
    engine::jni::releaseLocalRef(m.env, m.hostClass);
    return true;
}

void callHostVoid(const char* name) {
    callHost(name, "()V", [](const engine::jni::StaticMethod& m) { engine::jni::callVoid(m); });
}

void callHostVoidBool(const char* name, bool value) {
    // "(Z)V" means one boolean argument and no result. JNI matches the descriptor exactly, so a
    // Java method with other types is not found.
    callHost(name, "(Z)V", [value](const engine::jni::StaticMethod& m) {
        engine::jni::callVoid(m, value ? JNI_TRUE : JNI_FALSE);
    });
}

}  // namespace

bool AdCall_Jni::isFull_PageAdAvailable() {
    count(HostCall::IsFullPageAdAvailable);
    engine::log(" Befor ..... AdCall-jni Method Called on .....");
    engine::jni::StaticMethod m;
    // A missing method gives the same false as an advert that is not loaded, so callers cannot
    // tell the two apart.
    if (!engine::jni::findHostStaticMethod(m, "isInterstitialAvailable", "()Z")) {
        engine::log("Static Method Not Available in Java Class.. Plz Define ");
        return false;
    }
    engine::log("AdCall-jni Method Called on .....");
    const bool available = engine::jni::callBoolean(m) == JNI_TRUE;
    engine::jni::releaseLocalRef(m.env, m.hostClass);
    if (available) engine::log(" Full Page is Loaded ");
    return available;
}

void AdCall_Jni::showFullScreenAd() {
    count(HostCall::ShowFullScreenAd);
    callHostVoid("showInterstitial");
}

void AdCall_Jni::showSmallBanner() {
    count(HostCall::ShowSmallBanner);
    callHostVoid("bannerEnabled");
}

void AdCall_Jni::SaveImageToJNI(bool value) {
    count(HostCall::SaveImage);
    callHostVoidBool("SaveImageAndroidJNI", value);
}

void AdCall_Jni::ShareImageToJNI(bool value) {
    count(HostCall::ShareImage);
    callHostVoidBool("shareGame", value);
}

void AdCall_Jni::MoreGame() {
    count(HostCall::MoreGame);
    callHostVoid("OpenMoreGame");
}

void AdCall_Jni::RateGame() {
    count(HostCall::RateGame);
    callHostVoid("openRateGame");
}

void AdCall_Jni::BackButtonClicked() {
    count(HostCall::BackButtonClicked);
    callHostVoid("BackButtonClicked");
}

int hostCallsAsked(HostCall call) {
    // Count itself, or a value above it, yields 0 instead of reading past the array.
    return call < HostCall::Count ? asked[size_t(call)] : 0;
}

void resetHostCallCounts() {
    asked.fill(0);
}

}  // namespace game
