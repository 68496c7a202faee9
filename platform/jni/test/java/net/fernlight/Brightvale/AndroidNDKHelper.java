package net.fernlight.Brightvale;

import java.util.ArrayList;
import java.util.List;

/**
 * The app's Java side as the JNI test needs it: it records every message the
 * library sends (with the name of the thread it came on), answers a banner
 * request as the app does, and hands texts to the library's native entry point.
 */
public class AndroidNDKHelper {
    private static final List<String> received = new ArrayList<>();
    private static final List<String> threads = new ArrayList<>();

    /** The library's native entry point. */
    private static native void CPPNativeCallHandler(String json);

    /** Called by the library with one message. */
    public static void RecieveCppMessage(String json) {
        synchronized (received) {
            received.add(json);
            threads.add(Thread.currentThread().getName());
        }
        // The app answers at once, from inside the call, as its ad listener may.
        if (json.contains("\"calling_method_name\":\"loadAdMobBanner\"")) {
            CPPNativeCallHandler(
                "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"50\"}}");
        }
        if (json.contains("\"calling_method_name\":\"throw\"")) {
            throw new IllegalStateException("the Java side refuses this message");
        }
    }

    /** Loads the library (its JNI_OnLoad runs here). */
    public static void load(String path) {
        System.load(path);
    }

    /** The messages received since the last call, oldest first. */
    public static String[] takeReceived() {
        synchronized (received) {
            String[] out = received.toArray(new String[0]);
            received.clear();
            threads.clear();
            return out;
        }
    }

    /** The thread names of the messages not yet taken. */
    public static String[] receivedThreads() {
        synchronized (received) {
            return threads.toArray(new String[0]);
        }
    }

    /** Sends a text to the library from the calling thread. */
    public static void send(String json) {
        CPPNativeCallHandler(json);
    }

    /** Sends a text to the library from a new Java thread and waits for it. */
    public static void sendFromNewThread(String json) throws InterruptedException {
        Thread t = new Thread(() -> CPPNativeCallHandler(json), "java-sender");
        t.start();
        t.join();
    }
}
