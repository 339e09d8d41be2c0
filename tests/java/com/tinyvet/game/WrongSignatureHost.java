package com.tinyvet.game;

/**
 * A host activity whose methods have the game's names but other signatures, so a lookup by name
 * and signature finds none of them.
 */
public final class WrongSignatureHost {
    private WrongSignatureHost() {}

    public static int isInterstitialAvailable() {
        HostActivity.record("wrong isInterstitialAvailable");
        return 1;
    }

    public static boolean showInterstitial() {
        HostActivity.record("wrong showInterstitial");
        return true;
    }

    public static void bannerEnabled(int size) {
        HostActivity.record("wrong bannerEnabled");
    }

    public static void SaveImageAndroidJNI() {
        HostActivity.record("wrong SaveImageAndroidJNI");
    }

    public static void shareGame(int value) {
        HostActivity.record("wrong shareGame");
    }

    public void OpenMoreGame() {
        HostActivity.record("wrong OpenMoreGame");
    }

    public static void openRateGame(String why) {
        HostActivity.record("wrong openRateGame");
    }

    public static String BackButtonClicked() {
        HostActivity.record("wrong BackButtonClicked");
        return "";
    }
}
