package android.view;

// Stand-in for the platform window manager.
public interface WindowManager {
    Display getDefaultDisplay();

    class LayoutParams {
        public static final int FLAG_LAYOUT_IN_SCREEN = 0x00000100;
        public static final int FLAG_FULLSCREEN = 0x00000400;
    }
}
