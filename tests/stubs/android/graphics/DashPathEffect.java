package android.graphics;

// Stand-in for the platform dash effect (signatures only).
public class DashPathEffect extends PathEffect {
    public DashPathEffect(float[] intervals, float phase) {}
}
