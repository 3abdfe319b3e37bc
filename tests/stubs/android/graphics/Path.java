package android.graphics;

// Stand-in for the platform path (signatures only).
public class Path {
    public Path() {}
    public void moveTo(float x, float y) {}
    public void lineTo(float x, float y) {}
    public void close() {}
}
