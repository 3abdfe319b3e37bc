package android.graphics;

// Stand-in for the drawing surface that generated view code draws on: texts drawn go to its bitmap.
public class Canvas {
    private Bitmap mBitmap;

    public Canvas() {}
    public Canvas(Bitmap bitmap) { mBitmap = bitmap; }
    public void drawPath(Path path, Paint paint) {}
    public void drawCircle(float cx, float cy, float radius, Paint paint) {}
    public void drawArc(RectF oval, float startAngle, float sweepAngle, boolean useCenter, Paint paint) {}
    public void drawLine(float startX, float startY, float stopX, float stopY, Paint paint) {}
    public void drawRect(float left, float top, float right, float bottom, Paint paint) {}
    public boolean clipPath(Path path) { return true; }
    public void drawText(String text, float x, float y, Paint paint) {
        if (mBitmap != null)
            mBitmap.drawnTexts.add(text);
    }
    public void rotate(float degrees, float px, float py) {}
    public int save() { return 1; }
    public void restore() {}
    public void scale(float sx, float sy) {}
    public void translate(float dx, float dy) {}
    public int getWidth() { return 0; }
    public int getHeight() { return 0; }
}
