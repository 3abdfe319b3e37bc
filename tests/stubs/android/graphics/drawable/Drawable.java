package android.graphics.drawable;

// Stand-in for the platform drawable.
public class Drawable {
    public int getIntrinsicWidth() { return -1; }
    public int getIntrinsicHeight() { return -1; }
}
