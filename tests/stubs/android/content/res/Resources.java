package android.content.res;

import android.graphics.drawable.Drawable;

// Stand-in for the platform resources: one configuration, no drawables.
public class Resources {
    private final Configuration mConfiguration = new Configuration();

    public Configuration getConfiguration() {
        return mConfiguration;
    }

    public int getIdentifier(String name, String defType, String defPackage) {
        return 0;
    }

    public Drawable getDrawable(int id) {
        return null;
    }

    public android.util.DisplayMetrics getDisplayMetrics() {
        return new android.util.DisplayMetrics();
    }
}
