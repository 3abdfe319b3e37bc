package android.widget;

// Stand-in for the platform base adapter: counts the change notices it was given.
public abstract class BaseAdapter implements ListAdapter {
    public int dataSetChangedCount;
    public void notifyDataSetChanged() { dataSetChangedCount++; }
}
