package com.example.MyApp;

import android.app.Activity;
import android.app.FragmentManager;
import android.os.Bundle;
import android.view.WindowManager;

// Hosts the screen's fragment FeedFragment and the drawers it opens.
public class FeedActivity extends Activity {

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.activity_feed);
        setTitle(getString(R.string.feed_title));

        if (savedInstanceState == null) {
            FragmentManager fm = getFragmentManager();
            fm.beginTransaction()
                    .add(R.id.container, new FeedFragment())
                    .commit();
            
            fm.beginTransaction()
                    .replace(R.id.drawer_side_menu, new SideMenuFragment())
                    .commit();

        }
    }
}
