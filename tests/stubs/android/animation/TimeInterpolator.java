package android.animation;

// Stand-in for the platform's time interpolator.
public interface TimeInterpolator {
    float getInterpolation(float input);
}
