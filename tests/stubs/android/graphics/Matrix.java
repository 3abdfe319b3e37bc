package android.graphics;

// Stand-in for the platform 3 × 3 matrix (signatures only).
public class Matrix {
    public static final int MSCALE_X = 0;
    public static final int MTRANS_X = 2;
    public static final int MSCALE_Y = 4;
    public static final int MTRANS_Y = 5;
    public Matrix() {}
    public Matrix(Matrix src) {}
    public boolean preScale(float sx, float sy) { return true; }
    public boolean postScale(float sx, float sy) { return true; }
    public boolean postTranslate(float dx, float dy) { return true; }
    public boolean postConcat(Matrix other) { return true; }
    public void getValues(float[] values) {}
    public void setValues(float[] values) {}
}
