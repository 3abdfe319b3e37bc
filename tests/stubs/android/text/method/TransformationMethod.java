package android.text.method;

// Stand-in for the platform's text transformation (signatures only).
public interface TransformationMethod {
    CharSequence getTransformation(CharSequence source, android.view.View view);
}
