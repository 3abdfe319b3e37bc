package android.widget;

// Stand-in for the platform's radio button.
public class RadioButton extends CompoundButton {
    public RadioButton() {}
    public RadioButton(android.content.Context context) {}
}
