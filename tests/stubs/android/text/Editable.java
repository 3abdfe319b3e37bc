package android.text;

// Stand-in for the platform's editable text.
public interface Editable extends CharSequence {
}
