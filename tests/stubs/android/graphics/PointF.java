package android.graphics;

// Stand-in for the platform's floating-point point.
public class PointF {
    public float x;
    public float y;

    public final void set(float x, float y) {
        this.x = x;
        this.y = y;
    }
}
