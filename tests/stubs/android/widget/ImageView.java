package android.widget;

// Stand-in for the platform image view.
public class ImageView extends android.view.View {
}
