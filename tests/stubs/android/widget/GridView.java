package android.widget;

// Stand-in for the platform grid view.
public class GridView extends android.view.ViewGroup {
    private ListAdapter mAdapter;
    private int mColumnWidth;
    public GridView() {}
    public GridView(android.content.Context context) { super(context); }
    public void setAdapter(ListAdapter adapter) { mAdapter = adapter; }
    public ListAdapter getAdapter() { return mAdapter; }
    public void setColumnWidth(int width) { mColumnWidth = width; }
    public int getColumnWidth() { return mColumnWidth; }
}
