package android.view;

import android.content.Context;
import android.util.AttributeSet;

// Stand-in for the platform view.
public class View {
    public static final int VISIBLE = 0;
    public static final int INVISIBLE = 4;
    public static final int GONE = 8;
    public static final int LAYER_TYPE_NONE = 0;
    public static final int LAYER_TYPE_SOFTWARE = 1;
    public static final int LAYER_TYPE_HARDWARE = 2;
    public View() {}
    public View(Context context) {}
    public View(Context context, AttributeSet attrs) {}
    public View(Context context, AttributeSet attrs, int defStyleAttr) {}
    public void invalidate() {}
    protected void onDraw(android.graphics.Canvas canvas) {}
    public void draw(android.graphics.Canvas canvas) { onDraw(canvas); }
    protected void onSizeChanged(int w, int h, int oldw, int oldh) {}
    public void setLayerType(int layerType, android.graphics.Paint paint) {}

    public interface OnClickListener {
        void onClick(View view);
    }

    public interface OnLongClickListener {
        boolean onLongClick(View view);
    }

    private int mVisibility = VISIBLE;
    private final ViewTreeObserver mTreeObserver = new ViewTreeObserver();

    public void setVisibility(int visibility) { mVisibility = visibility; }
    public int getVisibility() { return mVisibility; }
    private boolean mEnabled = true;
    public void setEnabled(boolean enabled) { mEnabled = enabled; }
    public boolean isEnabled() { return mEnabled; }
    public boolean requestFocus() { return true; }
    public void setOnClickListener(OnClickListener listener) {}
    public void setOnLongClickListener(OnLongClickListener listener) {}
    public ViewTreeObserver getViewTreeObserver() { return mTreeObserver; }
    public ViewPropertyAnimator animate() { return new ViewPropertyAnimator(); }
    public android.os.IBinder getWindowToken() { return null; }
    public float getX() { return 0; }
    public float getY() { return 0; }
    public int getWidth() { return 0; }
    public int getHeight() { return 0; }
    public void setX(float x) {}
    public void setY(float y) {}
    public void setAlpha(float alpha) {}
    public void setTranslationX(float value) {}
    public void setTranslationY(float value) {}
    public void setRotation(float value) {}
    public void setScaleX(float value) {}
    public void setScaleY(float value) {}

    // Layout, as generated screen classes place their views.
    public static class MeasureSpec {
        public static final int UNSPECIFIED = 0;
        public static final int EXACTLY = 1 << 30;
        public static int getSize(int measureSpec) { return measureSpec & ~(3 << 30); }
        public static int makeMeasureSpec(int size, int mode) { return size | mode; }
    }

    private ViewGroup.LayoutParams mLayoutParams;

    private int mId = -1;
    public int getId() { return mId; }
    public void setId(int id) { mId = id; }
    public View findViewById(int id) { return id != -1 && id == mId ? this : null; }
    public ViewGroup.LayoutParams getLayoutParams() { return mLayoutParams; }
    public void setLayoutParams(ViewGroup.LayoutParams params) { mLayoutParams = params; }
    public void measure(int widthMeasureSpec, int heightMeasureSpec) {}
    public int getMeasuredHeight() { return 0; }
    public void requestLayout() {}
    public Context getContext() { return null; }
    public android.content.res.Resources getResources() { return null; }
    protected void onConfigurationChanged(android.content.res.Configuration config) {}

    // Custom views: constructors, measuring, layers and touches.
    protected void onMeasure(int widthMeasureSpec, int heightMeasureSpec) {}
    public boolean onTouchEvent(MotionEvent event) { return false; }
}
