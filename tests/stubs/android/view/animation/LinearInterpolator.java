package android.view.animation;

// Stand-in for the platform's linear interpolator.
public class LinearInterpolator implements android.animation.TimeInterpolator {
    public float getInterpolation(float input) { return input; }
}
