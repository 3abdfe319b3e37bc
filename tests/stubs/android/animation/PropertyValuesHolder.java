package android.animation;

// Stand-in for the platform's property values holder.
public class PropertyValuesHolder {
    public static PropertyValuesHolder ofKeyframe(String propertyName, Keyframe... values) {
        return new PropertyValuesHolder();
    }
}
