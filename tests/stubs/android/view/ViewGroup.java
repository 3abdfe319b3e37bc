package android.view;

import android.content.Context;
import android.util.AttributeSet;

// Stand-in for the platform view group: children and the layout parameters generated screens change.
public class ViewGroup extends View {
    public static class LayoutParams {
        public static final int MATCH_PARENT = -1;
        public static final int WRAP_CONTENT = -2;
        public int width;
        public int height;
        public LayoutParams(int width, int height) { this.width = width; this.height = height; }
    }

    public static class MarginLayoutParams extends LayoutParams {
        public int leftMargin;
        public int topMargin;
        public int rightMargin;
        public int bottomMargin;
        public MarginLayoutParams(int width, int height) { super(width, height); }
    }

    private final java.util.ArrayList<View> mChildren = new java.util.ArrayList<>();

    public ViewGroup() {}
    public ViewGroup(Context context) { super(context); }
    public ViewGroup(Context context, AttributeSet attrs) { super(context, attrs); }
    public ViewGroup(Context context, AttributeSet attrs, int defStyle) { super(context, attrs, defStyle); }
    public View getChildAt(int index) { return index >= 0 && index < mChildren.size() ? mChildren.get(index) : null; }
    public int getChildCount() { return mChildren.size(); }
    public void addView(View child) { mChildren.add(child); }
    public int indexOfChild(View child) { return mChildren.indexOf(child); }
    @Override
    public View findViewById(int id) {
        View found = super.findViewById(id);
        for (int i = 0; found == null && i < mChildren.size(); ++i)
            found = mChildren.get(i).findViewById(id);
        return found;
    }
    protected void dispatchDraw(android.graphics.Canvas canvas) {}
}
