package android.text.style;

// Stand-in for the platform's text colour span.
public class ForegroundColorSpan {
    public ForegroundColorSpan(int color) {}
}
