package android.view;

// Stand-in for the platform's action bar item (signatures only).
public interface MenuItem {
    interface OnMenuItemClickListener {
        boolean onMenuItemClick(MenuItem item);
    }

    MenuItem setOnMenuItemClickListener(OnMenuItemClickListener listener);
}
