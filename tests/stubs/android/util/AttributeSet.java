package android.util;

// Stand-in for the platform's layout attributes.
public interface AttributeSet {
}
