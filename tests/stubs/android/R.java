package android;

// Stand-in for the platform's resource ids.
public final class R {
    public static final class id {
        public static final int home = 0x0102002c;
    }

    public static final class style {
        public static final int Theme_Panel = 0x01030079;
        public static final int Theme_DeviceDefault_Light_Dialog = 0x0103012e;
    }

    public static final class layout {
        public static final int simple_spinner_dropdown_item = 0x01090009;
    }
}
