package android.view.inputmethod;

// Stand-in for the platform's input method manager.
public final class InputMethodManager {
    public boolean hideSoftInputFromWindow(android.os.IBinder windowToken, int flags) { return true; }
}
