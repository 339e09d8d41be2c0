package com.tinyvet.game;

/** A host activity that defines none of the methods the game calls. */
public final class BareHost {
    private BareHost() {}

    public static void somethingElse() {
        HostActivity.record("somethingElse()");
    }
}
