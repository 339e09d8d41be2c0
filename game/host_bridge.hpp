// AdCall_Jni: the game's only way to reach the Java host activity (adverts, rating, more games,
// sharing, and the back key on the main menu).
//
// Each operation looks one static method of the host activity class up afresh through the
// engine's JNI helper, calls it, and releases the class reference it got. When the host has no
// such method (or there is no Java VM, as on the desktop) the helper logs the failure and the
// operation does nothing. The bridge keeps no state and waits for nothing but the call's return.
//
//   AdCall_Jni::showFullScreenAd();          // host's showInterstitial()
//   if (AdCall_Jni::isFull_PageAdAvailable()) ...
//
// Test seam: hostCallsAsked() counts, per operation, how often the game asked for it (found or
// not), so screen tests can check the bridge without a VM.
#pragma once

namespace game {

class AdCall_Jni {
  public:
    AdCall_Jni() = delete;

    static bool isFull_PageAdAvailable();
    static void showFullScreenAd();
    static void showSmallBanner();
    static void SaveImageToJNI(bool value);
    static void ShareImageToJNI(bool value);
    static void MoreGame();
    static void RateGame();
    static void BackButtonClicked();
};

enum class HostCall {
    IsFullPageAdAvailable,
    ShowFullScreenAd,
    ShowSmallBanner,
    SaveImage,
    ShareImage,
    MoreGame,
    RateGame,
    BackButtonClicked,
    Count
};

// How many times the game asked for `call` since the last reset.
int hostCallsAsked(HostCall call);
void resetHostCallCounts();

}  // namespace game
