package android.view;

// Stand-in for the platform touch event (signatures only).
public final class MotionEvent {
    public static final int ACTION_DOWN = 0;
    public static final int ACTION_UP = 1;
    public static final int ACTION_MOVE = 2;
    public int getActionMasked() { return ACTION_DOWN; }
    public int getPointerId(int pointerIndex) { return 0; }
    public float getRawX() { return 0; }
    public float getRawY() { return 0; }
}
