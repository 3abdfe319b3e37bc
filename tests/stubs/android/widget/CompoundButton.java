package android.widget;

// Stand-in for the platform's two-state button: one checked-change listener, told of every change.
public class CompoundButton extends Button {
    public interface OnCheckedChangeListener {
        void onCheckedChanged(CompoundButton buttonView, boolean isChecked);
    }

    private boolean checked;
    private OnCheckedChangeListener listener;

    public boolean isChecked() { return checked; }
    public void setChecked(boolean checked) {
        if (this.checked == checked)
            return;
        this.checked = checked;
        if (listener != null)
            listener.onCheckedChanged(this, checked);
    }
    public void toggle() { setChecked(!checked); }
    // Replaces the listener (the platform keeps one).
    public void setOnCheckedChangeListener(OnCheckedChangeListener listener) { this.listener = listener; }
}
