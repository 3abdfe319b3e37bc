package android.graphics.drawable;

// Stand-in for the platform drawable.
public class Drawable {
}
