package android.graphics;

// Stand-in for the platform integer point.
public class Point {
    public int x;
    public int y;
}
