package android.graphics.drawable;

// Stand-in for the platform bitmap drawable.
public class BitmapDrawable extends Drawable {
    public BitmapDrawable(android.content.res.Resources resources, android.graphics.Bitmap bitmap) {}
    public android.graphics.Bitmap getBitmap() { return null; }
}
