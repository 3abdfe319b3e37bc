package android.widget;

import android.app.PendingIntent;
import android.graphics.Bitmap;

// Stand-in for the platform's remote views: keeps the bitmap and the click intent of each view id.
public class RemoteViews {
    public final java.util.TreeMap<Integer, Bitmap> bitmaps = new java.util.TreeMap<>();
    public final java.util.TreeMap<Integer, PendingIntent> clickIntents = new java.util.TreeMap<>();

    public RemoteViews(String packageName, int layoutId) {}

    public void setImageViewBitmap(int viewId, Bitmap bitmap) {
        bitmaps.put(viewId, bitmap);
    }

    public void setOnClickPendingIntent(int viewId, PendingIntent pendingIntent) {
        clickIntents.put(viewId, pendingIntent);
    }
}
