package android.util;

// Stand-in for the platform display metrics.
public class DisplayMetrics {
    public int widthPixels;
    public int heightPixels;
    public float density = 1.0f;
}
