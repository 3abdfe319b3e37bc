package android.support.v13.app;

// Stand-in for the support library's pager adapter of platform fragments.
public abstract class FragmentStatePagerAdapter extends android.support.v4.view.PagerAdapter {
    public FragmentStatePagerAdapter(android.app.FragmentManager fm) {}
    public abstract android.app.Fragment getItem(int position);
}
