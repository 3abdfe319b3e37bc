package android.graphics;

// Stand-in for the platform paint (signatures only).
public class Paint {
    public static final int ANTI_ALIAS_FLAG = 1;

    public enum Style { FILL, STROKE, FILL_AND_STROKE }
    public enum Cap { BUTT, ROUND, SQUARE }
    public enum Align { LEFT, CENTER, RIGHT }

    public Paint() {}
    public Paint(int flags) {}
    public Typeface setTypeface(Typeface typeface) { return typeface; }
    public void setStyle(Style style) {}
    public void setARGB(int a, int r, int g, int b) {}
    public void setAlpha(int a) {}
    public void setColor(int color) {}
    public void setTextSize(float size) {}
    public void setTextAlign(Align align) {}
    public void setStrokeWidth(float width) {}
    public void setStrokeCap(Cap cap) {}
    public Shader setShader(Shader shader) { return shader; }
    public PathEffect setPathEffect(PathEffect effect) { return effect; }
}
