package android.app;

// Stand-in for the platform dialog.
public class Dialog {
    public Dialog(android.content.Context context, int themeResId) {}
    public void setCancelable(boolean flag) {}
    public void show() {}
    public void dismiss() {}
}
