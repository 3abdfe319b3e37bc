package android.text.style;

// Stand-in for the platform's image span.
public class ImageSpan {
    public ImageSpan(android.graphics.drawable.Drawable drawable) {}
}
