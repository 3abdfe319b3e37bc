package android.view;

// Stand-in for the platform's menu item.
public interface MenuItem {
    int SHOW_AS_ACTION_ALWAYS = 2;

    interface OnMenuItemClickListener {
        boolean onMenuItemClick(MenuItem item);
    }

    int getItemId();
    void setShowAsAction(int actionEnum);
    MenuItem setIcon(int iconRes);
    MenuItem setOnMenuItemClickListener(OnMenuItemClickListener listener);
}
