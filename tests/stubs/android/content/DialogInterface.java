package android.content;

// Stand-in for the platform dialog interface.
public interface DialogInterface {
    interface OnClickListener {
        void onClick(DialogInterface dialog, int which);
    }

    void dismiss();
}
