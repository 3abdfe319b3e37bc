package android.widget;

// Stand-in for the platform image view.
public class ImageView extends android.view.View {
    public enum ScaleType { MATRIX, FIT_XY, FIT_CENTER, CENTER_CROP }

    public ImageView() {}
    public ImageView(android.content.Context context) {}
    public void setImageDrawable(android.graphics.drawable.Drawable drawable) {}
    public android.graphics.drawable.Drawable getDrawable() { return null; }
    public void setScaleType(ScaleType scaleType) {}
    public void setImageMatrix(android.graphics.Matrix matrix) {}
}
