package android.os;

// Stand-in for the platform's message loop.
public class Looper {
    private static final Looper sMain = new Looper();

    public static Looper getMainLooper() {
        return sMain;
    }
}
