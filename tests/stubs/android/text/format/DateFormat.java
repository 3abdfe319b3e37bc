package android.text.format;

// Stand-in for the platform's date-format utilities.
public class DateFormat {
    public static boolean is24HourFormat(android.content.Context context) { return false; }
}
