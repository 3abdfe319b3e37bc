package android.content.res;

// Stand-in for the platform styled attribute array (signatures only).
public class TypedArray {
    public void recycle() {}
}
