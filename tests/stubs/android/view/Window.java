package android.view;

// Stand-in for the platform's window.
public class Window {
    public void addFlags(int flags) {}
}
