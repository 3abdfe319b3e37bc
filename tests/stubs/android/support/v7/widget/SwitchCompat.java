package android.support.v7.widget;

// Stand-in for the support library's switch.
public class SwitchCompat extends android.widget.CompoundButton {
    public SwitchCompat() {}
    public SwitchCompat(android.content.Context context) {}
}
