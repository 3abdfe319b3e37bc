package android.widget;

// Stand-in for the platform date picker.
public class DatePicker extends android.view.View {
}
