package me.drelko.kobar;

// The Java side of the activity as far as the native library sees it: the same native methods and
// the static "fbLike". The test drives it from C++ through a real Java VM.
public class AppActivity {
    static {
        // As the activity does: libkobar.so from the library path; the VM runs its JNI_OnLoad and
        // binds the natives below by name.
        System.loadLibrary("kobar");
    }

    public static int likes = 0;

    public static void fbLike() {
        likes++;
    }

    // The bridge: the game's messages arrive here, with their parameters as key, value, ...
    public static String lastMessage = "";

    public static void onNativeMessage(String name, String[] keysAndValues) throws InterruptedException {
        lastMessage = name + " " + String.join(",", keysAndValues);
        if (name.equals("showInterstitial")) {
            // The ad network answers later, on a thread of its own.
            Thread answer = new Thread(() -> nativeBridgeAnswer("awardPointsForAdView", new String[] {"points", "5"}));
            answer.start();
            answer.join();
        }
    }

    public static native void nativeBridgeAnswer(String name, String[] keysAndValues);

    public native void nativeInitGPGS(AppActivity activity);
    public native void nativeOnActivityResult(AppActivity activity, int requestCode, int resultCode, Object data);
    public native void nativeOnActivityCreated(AppActivity activity, Object savedInstanceState);
    public native void nativeOnActivityDestroyed(AppActivity activity);
    public native void nativeOnActivityPaused(AppActivity activity);
    public native void nativeOnActivityResumed(AppActivity activity);
    public native void nativeOnActivitySaveInstanceState(AppActivity activity, Object outState);
    public native void nativeOnActivityStarted(AppActivity activity);
    public native void nativeOnActivityStopped(AppActivity activity);

    // Calls every native method once, in the order an activity's life would: the test checks each
    // reaches the game-services layer with these arguments.
    public void live(Object bundle, Object intent) {
        nativeOnActivityCreated(this, bundle);
        nativeInitGPGS(this);
        nativeOnActivityStarted(this);
        nativeOnActivityResumed(this);
        nativeOnActivityResult(this, 9001, -1, intent);
        nativeOnActivityPaused(this);
        nativeOnActivitySaveInstanceState(this, bundle);
        nativeOnActivityStopped(this);
        nativeOnActivityDestroyed(this);
    }
}
