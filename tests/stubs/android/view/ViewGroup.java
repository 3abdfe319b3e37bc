package android.view;

import android.content.Context;
import android.util.AttributeSet;

// Stand-in for the platform view group (signatures only).
public class ViewGroup extends View {
    public ViewGroup(Context context) {}
    public ViewGroup(Context context, AttributeSet attrs) {}
    public ViewGroup(Context context, AttributeSet attrs, int defStyle) {}
    public void addView(View child) {}
    protected void dispatchDraw(android.graphics.Canvas canvas) {}

    public static class LayoutParams {
        public static final int MATCH_PARENT = -1;
        public static final int WRAP_CONTENT = -2;
        public int width;
        public int height;
        public LayoutParams(int width, int height) {
            this.width = width;
            this.height = height;
        }
    }
}
