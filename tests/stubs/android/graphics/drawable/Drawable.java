package android.graphics.drawable;

// Stand-in for the platform drawable.
public class Drawable {
    public Drawable mutate() { return this; }
    public void setBounds(int left, int top, int right, int bottom) {}
    public void setColorFilter(int color, android.graphics.PorterDuff.Mode mode) {}
    public int getIntrinsicWidth() { return -1; }
    public int getIntrinsicHeight() { return -1; }
    public void draw(android.graphics.Canvas canvas) {}
}
