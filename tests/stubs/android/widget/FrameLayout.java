package android.widget;

import android.content.Context;
import android.util.AttributeSet;

// Stand-in for the platform frame layout.
public class FrameLayout extends android.view.ViewGroup {
    public FrameLayout() {}
    public FrameLayout(Context context) { super(context); }
    public FrameLayout(Context context, AttributeSet attrs) { super(context, attrs); }
    public FrameLayout(Context context, AttributeSet attrs, int defStyle) { super(context, attrs, defStyle); }

    public static class LayoutParams extends android.view.ViewGroup.MarginLayoutParams {
        public LayoutParams(int width, int height) { super(width, height); }
    }
}
