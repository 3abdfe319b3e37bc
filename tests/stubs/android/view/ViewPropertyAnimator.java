package android.view;

// Stand-in for the platform's view property animator.
public class ViewPropertyAnimator {
    public ViewPropertyAnimator alpha(float value) { return this; }
    public ViewPropertyAnimator x(float value) { return this; }
    public ViewPropertyAnimator y(float value) { return this; }
    public ViewPropertyAnimator setDuration(long duration) { return this; }
    public ViewPropertyAnimator setStartDelay(long delay) { return this; }
}
