package android.graphics;

// Stand-in for the drawing surface that generated view code draws on (signatures only).
public class Canvas {
    public void drawPath(Path path, Paint paint) {}
    public void drawCircle(float cx, float cy, float radius, Paint paint) {}
    public void drawText(String text, float x, float y, Paint paint) {}
    public int save() { return 1; }
    public void restore() {}
    public void scale(float sx, float sy) {}
    public void translate(float dx, float dy) {}
    public int getWidth() { return 0; }
    public int getHeight() { return 0; }
}
