package android.support.v7.app;

// Stand-in for the support library's action bar.
public abstract class ActionBar {
    public static final int NAVIGATION_MODE_STANDARD = 0;
    public static final int NAVIGATION_MODE_TABS = 2;

    public interface TabListener {
        void onTabSelected(Tab tab, android.support.v4.app.FragmentTransaction ft);
        void onTabUnselected(Tab tab, android.support.v4.app.FragmentTransaction ft);
        void onTabReselected(Tab tab, android.support.v4.app.FragmentTransaction ft);
    }

    public abstract static class Tab {
        public abstract int getPosition();
        public abstract android.view.View getCustomView();
        public abstract Tab setCustomView(android.view.View view);
        public abstract Tab setTabListener(TabListener listener);
    }

    public abstract void setNavigationMode(int mode);
    public abstract void setDisplayShowHomeEnabled(boolean showHome);
    public abstract void setDisplayShowTitleEnabled(boolean showTitle);
    public abstract void setDisplayHomeAsUpEnabled(boolean showHomeAsUp);
    public abstract void setHomeButtonEnabled(boolean enabled);
    public abstract void setHomeAsUpIndicator(int resId);
    public abstract void setStackedBackgroundDrawable(android.graphics.drawable.Drawable d);
    public abstract void setBackgroundDrawable(android.graphics.drawable.Drawable d);
    public abstract Tab newTab();
    public abstract void addTab(Tab tab);
    public abstract void setSelectedNavigationItem(int position);
    public abstract CharSequence getTitle();
    public abstract void setTitle(CharSequence title);
}
