package android.widget;

// Stand-in for the platform time picker.
public class TimePicker extends android.view.View {
}
