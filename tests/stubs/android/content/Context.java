package android.content;

import android.content.res.AssetManager;
import android.content.res.Resources;

// Stand-in for the platform context: resources with the default configuration and in-memory preferences,
// enough to construct and run generated classes in tests.
public class Context {
    public static final int MODE_PRIVATE = 0;
    public static final String INPUT_METHOD_SERVICE = "input_method";

    private final Resources mResources = new Resources();
    private final java.util.HashMap<String, SharedPreferences> mPreferences = new java.util.HashMap<>();

    public Resources getResources() {
        return mResources;
    }

    public SharedPreferences getSharedPreferences(String name, int mode) {
        return mPreferences.computeIfAbsent(name, n -> new SharedPreferences());
    }

    public Object getSystemService(String name) {
        return null;
    }

    public final String getString(int resId) {
        return "";
    }

    public String getPackageName() {
        return "stub";
    }

    public AssetManager getAssets() {
        return new AssetManager();
    }

    public java.io.File getExternalFilesDir(String type) {
        return null;
    }

    public static final String LAYOUT_INFLATER_SERVICE = "layout_inflater";
}
