package android.widget;

// Stand-in for the platform image button.
public class ImageButton extends ImageView {
}
