package android.support.v7.app;

// Stand-in for the support library's activity with an action bar.
public class AppCompatActivity extends android.app.Activity {
    public ActionBar getSupportActionBar() { return null; }
}
