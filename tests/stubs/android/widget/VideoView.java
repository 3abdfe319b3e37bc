package android.widget;

// Stand-in for the platform video view.
public class VideoView extends android.view.View {
    public void setMediaController(MediaController controller) {}
    public void setVideoURI(android.net.Uri uri) {}
    public void start() {}
}
