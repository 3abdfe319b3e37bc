package android.graphics.drawable;

// Stand-in for the platform's colour drawable.
public class ColorDrawable extends Drawable {
    public ColorDrawable(int color) {}
}
