package android.view;

import android.content.Context;

// Stand-in for the platform pinch detector (signatures only).
public class ScaleGestureDetector {
    public interface OnScaleGestureListener {
        boolean onScale(ScaleGestureDetector detector);
        boolean onScaleBegin(ScaleGestureDetector detector);
        void onScaleEnd(ScaleGestureDetector detector);
    }

    public static class SimpleOnScaleGestureListener implements OnScaleGestureListener {
        public boolean onScale(ScaleGestureDetector detector) { return false; }
        public boolean onScaleBegin(ScaleGestureDetector detector) { return true; }
        public void onScaleEnd(ScaleGestureDetector detector) {}
    }

    public ScaleGestureDetector(Context context, OnScaleGestureListener listener) {}
    public boolean onTouchEvent(MotionEvent event) { return true; }
    public boolean isInProgress() { return false; }
    public float getFocusX() { return 0; }
    public float getFocusY() { return 0; }
    public float getScaleFactor() { return 1; }
}
