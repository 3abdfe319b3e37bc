package android.widget;

import android.content.Context;

// Stand-in for the platform frame layout.
public class FrameLayout extends android.view.ViewGroup {
    public FrameLayout() {}
    public FrameLayout(Context context) { super(context); }
}
