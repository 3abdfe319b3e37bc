package android.graphics;

// Stand-in for the platform bitmap.
public class Bitmap {
    public enum CompressFormat { JPEG, PNG, WEBP }
    public enum Config { ALPHA_8, RGB_565, ARGB_8888 }

    // What a test reads back of a bitmap: its size and the texts drawn into it.
    public int width;
    public int height;
    public final java.util.List<String> drawnTexts = new java.util.ArrayList<>();

    public static Bitmap createBitmap(int width, int height, Config config) {
        Bitmap bitmap = new Bitmap();
        bitmap.width = width;
        bitmap.height = height;
        return bitmap;
    }

    public boolean compress(CompressFormat format, int quality, java.io.OutputStream stream) {
        return true;
    }
}
