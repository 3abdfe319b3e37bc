package android.graphics;

// Stand-in for the platform typeface (signatures only).
public class Typeface {
    public static final int BOLD = 1;
    public static Typeface createFromAsset(android.content.res.AssetManager manager, String path) {
        throw new RuntimeException("no such font: " + path);
    }
}
