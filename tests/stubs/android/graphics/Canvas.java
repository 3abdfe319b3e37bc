package android.graphics;

// Stand-in for the drawing surface that generated view code draws on (signatures only).
public class Canvas {
    public void drawPath(Path path, Paint paint) {}
    public void drawCircle(float cx, float cy, float radius, Paint paint) {}
    public void drawText(String text, float x, float y, Paint paint) {}
}
