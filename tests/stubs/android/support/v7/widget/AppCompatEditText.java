package android.support.v7.widget;

// Stand-in for the support library's editable text view.
public class AppCompatEditText extends android.widget.EditText {
}
