package android.util;

// Stand-in for the platform's display metrics.
public class DisplayMetrics {
    public float density = 1;
    public int widthPixels;
    public int heightPixels;
}
