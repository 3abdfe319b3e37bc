package android;

// Stand-in for the platform's resource ids.
public final class R {
    public static final class id {
        public static final int home = 0x0102002c;
    }

    public static final class style {
        public static final int Theme_Panel = 0x01030079;
    }
}
