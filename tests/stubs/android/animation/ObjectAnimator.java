package android.animation;

// Stand-in for the platform's object animator.
public final class ObjectAnimator {
    public static ObjectAnimator ofPropertyValuesHolder(Object target, PropertyValuesHolder... values) {
        return new ObjectAnimator();
    }
    public void setRepeatCount(int value) {}
    public ObjectAnimator setDuration(long duration) { return this; }
    public void setStartDelay(long startDelay) {}
    public void setInterpolator(TimeInterpolator value) {}
    public void start() {}
}
