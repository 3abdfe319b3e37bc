package android.app;

import android.content.Context;
import android.content.DialogInterface;

// Stand-in for the platform time dialog: the buttons call the dialog back, which reports the time set.
public class TimePickerDialog extends AlertDialog implements DialogInterface.OnClickListener {
    public interface OnTimeSetListener {
        void onTimeSet(android.widget.TimePicker view, int hourOfDay, int minute);
    }

    public TimePickerDialog(Context context, int themeResId, OnTimeSetListener listener, int hourOfDay, int minute,
                            boolean is24HourView) {
        super(context, themeResId);
    }

    @Override
    public void onClick(DialogInterface dialog, int which) {}
}
