package android.view;

// Stand-in for the platform's view tree observer.
public final class ViewTreeObserver {
    public interface OnGlobalLayoutListener {
        void onGlobalLayout();
    }

    public void addOnGlobalLayoutListener(OnGlobalLayoutListener listener) {}
    public void removeOnGlobalLayoutListener(OnGlobalLayoutListener listener) {}
    @Deprecated
    public void removeGlobalOnLayoutListener(OnGlobalLayoutListener listener) {}

    public interface OnScrollChangedListener {
        void onScrollChanged();
    }

    public void addOnScrollChangedListener(OnScrollChangedListener listener) {}
}
