package android.graphics;

// Stand-in for the platform's blend modes.
public class PorterDuff {
    public enum Mode { SRC_IN, SRC_OVER }
}
