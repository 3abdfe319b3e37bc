package android.widget;

// Stand-in for the platform button.
public class Button extends TextView {
}
