package android.widget;

// Stand-in for the platform array adapter: a list of items.
public class ArrayAdapter<T> implements SpinnerAdapter {
    private final java.util.ArrayList<T> items = new java.util.ArrayList<>();

    public ArrayAdapter(android.content.Context context, int resource) {}
    public void add(T item) { items.add(item); }
    public void clear() { items.clear(); }
    @Override
    public int getCount() { return items.size(); }
    // As the platform: an index outside the items throws.
    @Override
    public T getItem(int position) { return items.get(position); }
}
