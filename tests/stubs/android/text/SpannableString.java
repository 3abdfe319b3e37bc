package android.text;

// Stand-in for the platform's spannable string.
public class SpannableString implements Spannable {
    private final String mText;

    public SpannableString(CharSequence source) { mText = source == null ? "" : source.toString(); }
    public void setSpan(Object what, int start, int end, int flags) {}
    public int length() { return mText.length(); }
    public char charAt(int index) { return mText.charAt(index); }
    public CharSequence subSequence(int start, int end) { return mText.subSequence(start, end); }
    @Override
    public String toString() { return mText; }
}
