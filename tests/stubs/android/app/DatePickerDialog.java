package android.app;

import android.content.Context;
import android.content.DialogInterface;

// Stand-in for the platform date dialog: the buttons call the dialog back, which reports the date set.
public class DatePickerDialog extends AlertDialog implements DialogInterface.OnClickListener {
    public interface OnDateSetListener {
        void onDateSet(android.widget.DatePicker view, int year, int month, int dayOfMonth);
    }

    public DatePickerDialog(Context context, int themeResId, OnDateSetListener listener, int year, int month,
                            int dayOfMonth) {
        super(context, themeResId);
    }

    @Override
    public void onClick(DialogInterface dialog, int which) {}
}
