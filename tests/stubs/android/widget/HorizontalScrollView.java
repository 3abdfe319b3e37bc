package android.widget;

// Stand-in for the platform horizontal scroll view.
public class HorizontalScrollView extends FrameLayout {
    public int getScrollX() { return 0; }
}
