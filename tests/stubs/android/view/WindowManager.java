package android.view;

// Stand-in for the platform window manager.
public interface WindowManager {
    Display getDefaultDisplay();
}
