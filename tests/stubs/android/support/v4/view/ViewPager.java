package android.support.v4.view;

// Stand-in for the support library's view pager.
public class ViewPager extends android.view.ViewGroup {
    public interface OnPageChangeListener {
        void onPageScrolled(int position, float positionOffset, int positionOffsetPixels);
        void onPageSelected(int position);
        void onPageScrollStateChanged(int state);
    }

    public static class SimpleOnPageChangeListener implements OnPageChangeListener {
        public void onPageScrolled(int position, float positionOffset, int positionOffsetPixels) {}
        public void onPageSelected(int position) {}
        public void onPageScrollStateChanged(int state) {}
    }

    public void setAdapter(PagerAdapter adapter) {}
    public void addOnPageChangeListener(OnPageChangeListener listener) {}
    public void setCurrentItem(int item) {}
    public int getCurrentItem() { return 0; }
}
