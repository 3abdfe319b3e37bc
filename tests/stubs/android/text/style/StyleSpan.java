package android.text.style;

// Stand-in for the platform's text style span.
public class StyleSpan {
    public StyleSpan(int style) {}
}
