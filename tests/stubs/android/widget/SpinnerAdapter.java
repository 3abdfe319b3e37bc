package android.widget;

// Stand-in for the platform spinner adapter.
public interface SpinnerAdapter {
    int getCount();
    Object getItem(int position);
}
