package android.widget;

// Stand-in for the platform spinner.
public class Spinner extends AdapterView<SpinnerAdapter> {
    private SpinnerAdapter adapter;

    public Spinner(android.content.Context context) {}
    public Spinner(android.content.Context context, android.util.AttributeSet attrs) {}
    public Spinner(android.content.Context context, android.util.AttributeSet attrs, int defStyle) {}

    public void setAdapter(SpinnerAdapter adapter) { this.adapter = adapter; }
    @Override
    public SpinnerAdapter getAdapter() { return adapter; }
}
