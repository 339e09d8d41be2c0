package com.tinyvet.game;

import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in for the game's Java host activity, for the host-bridge tests: every static method
 * the game may call writes one line into a record the test reads back, and the answer of
 * isInterstitialAvailable is set by the test.
 */
public final class HostActivity {
    private static final List<String> calls = new ArrayList<>();
    private static boolean interstitialAvailable = false;

    private HostActivity() {}

    static synchronized void record(String call) {
        calls.add(call);
    }

    /** The calls made since the last take, joined with ";", and the record emptied. */
    public static synchronized String takeCalls() {
        String all = String.join(";", calls);
        calls.clear();
        return all;
    }

    public static synchronized void setInterstitialAvailable(boolean available) {
        interstitialAvailable = available;
    }

    /** Loads the game's shared library the way the platform does. */
    public static void loadGame(String path) {
        System.load(path);
    }

    public static boolean isInterstitialAvailable() {
        record("isInterstitialAvailable()");
        return interstitialAvailable;
    }

    public static void showInterstitial() {
        record("showInterstitial()");
    }

    public static void bannerEnabled() {
        record("bannerEnabled()");
    }

    public static void SaveImageAndroidJNI(boolean value) {
        record("SaveImageAndroidJNI(" + value + ")");
    }

    public static void shareGame(boolean value) {
        record("shareGame(" + value + ")");
    }

    public static void OpenMoreGame() {
        record("OpenMoreGame()");
    }

    public static void openRateGame() {
        record("openRateGame()");
    }

    public static void BackButtonClicked() {
        record("BackButtonClicked()");
    }
}
