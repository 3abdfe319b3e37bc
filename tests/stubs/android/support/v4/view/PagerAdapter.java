package android.support.v4.view;

// Stand-in for the support library's pager adapter.
public abstract class PagerAdapter {
    public abstract int getCount();
    public void notifyDataSetChanged() {}
}
