package android.widget;

// Stand-in for the platform list view.
public class ListView extends android.view.ViewGroup {
    private ListAdapter mAdapter;
    public ListView() {}
    public ListView(android.content.Context context) { super(context); }
    public void setAdapter(ListAdapter adapter) { mAdapter = adapter; }
    public ListAdapter getAdapter() { return mAdapter; }
}
