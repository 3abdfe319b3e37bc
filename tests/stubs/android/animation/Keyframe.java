package android.animation;

// Stand-in for the platform's keyframe.
public abstract class Keyframe {
    public static Keyframe ofFloat(float fraction, float value) { return new Keyframe() {}; }
}
