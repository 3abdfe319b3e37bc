package android.graphics;

// Stand-in for the platform shader base (signatures only).
public class Shader {
    public enum TileMode { CLAMP, REPEAT, MIRROR }
}
