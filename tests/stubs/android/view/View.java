package android.view;

import android.content.Context;
import android.util.AttributeSet;

// Stand-in for the platform view.
public class View {
    public static final int VISIBLE = 0;
    public static final int INVISIBLE = 4;
    public static final int GONE = 8;
    public View() {}
    public View(Context context) {}
    public View(Context context, AttributeSet attrs) {}
    public void setVisibility(int visibility) {}
    public boolean requestFocus() { return true; }
    public void invalidate() {}
    public int getWidth() { return 0; }
    public int getHeight() { return 0; }
    protected void onDraw(android.graphics.Canvas canvas) {}
}
