package android.widget;

// Stand-in for the platform scroll view.
public class ScrollView extends FrameLayout {
    public int getScrollY() { return 0; }
}
