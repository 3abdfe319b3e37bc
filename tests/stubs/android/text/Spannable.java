package android.text;

// Stand-in for the platform's spannable text.
public interface Spannable extends CharSequence {
    int SPAN_INCLUSIVE_INCLUSIVE = 0x12;
    int SPAN_EXCLUSIVE_EXCLUSIVE = 0x21;

    void setSpan(Object what, int start, int end, int flags);
}
