package android.view;

// Stand-in for the platform's gravity constants.
public class Gravity {
    public static final int CENTER = 17;
}
