package android.widget;

// Stand-in for the platform text view. Setting the text tells the listeners, as the platform does.
public class TextView extends android.view.View {
    private CharSequence text = "";
    private final java.util.ArrayList<android.text.TextWatcher> watchers = new java.util.ArrayList<>();

    public CharSequence getText() { return text; }
    public void setText(CharSequence text) {
        this.text = text;
        for (android.text.TextWatcher watcher : watchers)
            watcher.onTextChanged(text, 0, 0, text.length());
    }
    public void setTextKeepState(CharSequence text) { setText(text); }
    public void setTextColor(int color) {}
    public void setTransformationMethod(android.text.method.TransformationMethod method) {}
    public void setTypeface(android.graphics.Typeface typeface) {}
    public void setGravity(int gravity) {}
    public TextView(android.content.Context context) {}
    public TextView(android.content.Context context, android.util.AttributeSet attrs) {}
    public TextView(android.content.Context context, android.util.AttributeSet attrs, int defStyle) {}
    public TextView() {}
    public void addTextChangedListener(android.text.TextWatcher watcher) { watchers.add(watcher); }

    public int getLineCount() { return 1; }
    public int getLineHeight() { return 0; }
    public int getCurrentTextColor() { return 0; }
    public android.graphics.Paint getPaint() { return new android.graphics.Paint(); }
}
