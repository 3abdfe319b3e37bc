package android.view;

// Stand-in for the platform display.
public class Display {
    public void getMetrics(android.util.DisplayMetrics metrics) {}
}
