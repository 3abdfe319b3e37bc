package android.widget;

// Stand-in for the platform adapter view: one item-selected listener, which a change of the selection
// tells (at once, where the platform tells it at the next layout).
public abstract class AdapterView<T extends SpinnerAdapter> extends android.view.View {
    public interface OnItemSelectedListener {
        void onItemSelected(AdapterView<?> parent, android.view.View view, int position, long id);
        void onNothingSelected(AdapterView<?> parent);
    }

    private OnItemSelectedListener listener;
    private int selection = -1;

    public AdapterView() {}
    public AdapterView(android.content.Context context) {}
    public AdapterView(android.content.Context context, android.util.AttributeSet attrs) {}
    public AdapterView(android.content.Context context, android.util.AttributeSet attrs, int defStyle) {}

    public abstract T getAdapter();
    public void setOnItemSelectedListener(OnItemSelectedListener listener) { this.listener = listener; }
    public OnItemSelectedListener getOnItemSelectedListener() { return listener; }
    public Object getItemAtPosition(int position) {
        T adapter = getAdapter();
        return adapter == null || position < 0 || position >= adapter.getCount() ? null : adapter.getItem(position);
    }
    public int getSelectedItemPosition() { return selection; }
    public void setSelection(int position) {
        if (position == selection)
            return;
        selection = position;
        if (listener != null)
            listener.onItemSelected(this, null, position, position);
    }
}
