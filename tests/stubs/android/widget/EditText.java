package android.widget;

// Stand-in for the platform's editable text view.
public class EditText extends TextView {
}
