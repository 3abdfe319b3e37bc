package android.graphics;

// Stand-in for the platform colour helpers. argb packs its components as the platform does, so that tests
// can run generated colour code.
public class Color {
    public static final int BLACK = 0xFF000000;
    public static final int WHITE = 0xFFFFFFFF;
    public static final int DKGRAY = 0xFF444444;
    public static final int RED = 0xFFFF0000;

    public static int argb(int alpha, int red, int green, int blue) {
        return (alpha << 24) | (red << 16) | (green << 8) | blue;
    }
    public static final int TRANSPARENT = 0;
}
