package android.graphics;

// Stand-in for the platform image decoder: decodes nothing.
public class BitmapFactory {
    public static Bitmap decodeFile(String pathName) {
        return null;
    }

    public static Bitmap decodeStream(java.io.InputStream stream) {
        return null;
    }
}
