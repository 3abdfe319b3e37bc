package android.view;

// Stand-in for the platform's options menu.
public interface Menu {
    int NONE = 0;

    MenuItem add(int groupId, int itemId, int order, CharSequence title);
}
