package android.os;

// Stand-in for the platform's build information.
public class Build {
    public static class VERSION {
        public static final int SDK_INT = 16;
    }
}
