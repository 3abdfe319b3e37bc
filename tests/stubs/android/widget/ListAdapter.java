package android.widget;

// Stand-in for the platform list adapter.
public interface ListAdapter {
    int getCount();
    Object getItem(int position);
    long getItemId(int position);
    android.view.View getView(int position, android.view.View convertView, android.view.ViewGroup parent);
}
