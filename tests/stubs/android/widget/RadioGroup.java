package android.widget;

// Stand-in for the platform's radio group: its radio buttons are its children, one of them is checked
// (by id), and its one checked-change listener is told of every change of the checked id.
public class RadioGroup extends LinearLayout {
    public interface OnCheckedChangeListener {
        void onCheckedChanged(RadioGroup group, int checkedId);
    }

    private int checkedId = -1;
    private OnCheckedChangeListener listener;

    public RadioGroup() {}
    public RadioGroup(android.content.Context context) { super(context); }
    public int getCheckedRadioButtonId() { return checkedId; }
    // Checks the child button of that id and unchecks the others; -1 clears the selection.
    public void check(int id) {
        if (id == checkedId)
            return;
        for (int i = 0; i < getChildCount(); ++i)
            if (getChildAt(i) instanceof RadioButton) {
                RadioButton button = (RadioButton) getChildAt(i);
                button.setChecked(button.getId() == id);
            }
        checkedId = id;
        if (listener != null)
            listener.onCheckedChanged(this, id);
    }
    public void clearCheck() { check(-1); }
    // Replaces the listener (the platform keeps one).
    public void setOnCheckedChangeListener(OnCheckedChangeListener listener) { this.listener = listener; }
}
