package android.graphics;

// Stand-in for the platform colour helpers (signatures only).
public class Color {
    public static int argb(int alpha, int red, int green, int blue) { return 0; }
}
