package android.support.v4.content;

// Stand-in for the support library's context helpers.
public class ContextCompat {
    public static android.graphics.drawable.Drawable getDrawable(android.content.Context context, int id) { return null; }
}
