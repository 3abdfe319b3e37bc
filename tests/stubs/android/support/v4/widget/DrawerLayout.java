package android.support.v4.widget;

// Stand-in for the support library's drawer layout.
public class DrawerLayout extends android.view.View {
    public void openDrawer(android.view.View drawerView) {}
}
