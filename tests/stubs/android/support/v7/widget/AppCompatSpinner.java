package android.support.v7.widget;

// Stand-in for the support library's spinner.
public class AppCompatSpinner extends android.widget.Spinner {
    public AppCompatSpinner(android.content.Context context) { super(context); }
    public AppCompatSpinner(android.content.Context context, android.util.AttributeSet attrs) { super(context, attrs); }
    public AppCompatSpinner(android.content.Context context, android.util.AttributeSet attrs, int defStyle) {
        super(context, attrs, defStyle);
    }
}
