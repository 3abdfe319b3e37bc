package android.widget;

// Stand-in for the platform media controller.
public class MediaController extends android.view.View {
    public MediaController(android.content.Context context) {}
    public void setAnchorView(android.view.View view) {}
}
