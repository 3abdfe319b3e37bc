package android.app;

import android.content.Context;
import android.content.DialogInterface;

// Stand-in for the platform alert dialog: the builder calls generated popups make.
public class AlertDialog implements DialogInterface {
    public static class Builder {
        public Builder(Context context) {}
        public Builder setMessage(CharSequence message) { return this; }
        public Builder setPositiveButton(CharSequence text, DialogInterface.OnClickListener listener) { return this; }
        public Builder setNegativeButton(CharSequence text, DialogInterface.OnClickListener listener) { return this; }
        public AlertDialog show() { return new AlertDialog(); }
    }

    public static final int THEME_DEVICE_DEFAULT_LIGHT = 5;

    public AlertDialog() {}
    public AlertDialog(Context context, int themeResId) {}
    public void setButton(int whichButton, CharSequence text, DialogInterface.OnClickListener listener) {}
    public void show() {}
    public void dismiss() {}
}
