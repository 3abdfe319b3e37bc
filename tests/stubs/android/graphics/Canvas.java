package android.graphics;

// Stand-in for the drawing surface that generated view code draws on (signatures only).
public class Canvas {
    public void drawPath(Path path, Paint paint) {}
}
