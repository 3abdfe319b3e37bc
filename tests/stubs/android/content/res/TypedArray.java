package android.content.res;

// Stand-in for the attribute values a view reads from its layout (signatures only).
public class TypedArray {
    public float getDimension(int index, float defValue) { return defValue; }
    public void recycle() {}
}
