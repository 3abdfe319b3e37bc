package com.example.MyApp;

import android.app.Activity;
import android.app.FragmentManager;
import android.os.Bundle;
import android.view.WindowManager;

// Hosts the screen's fragment HomeFragment and the drawers it opens.
public class HomeActivity extends android.support.v7.app.AppCompatActivity {

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.activity_home);
        setTitle(getString(R.string.feed_title));

        if (savedInstanceState == null) {
            FragmentManager fm = getFragmentManager();
            fm.beginTransaction()
                    .add(R.id.container, new HomeFragment())
                    .commit();
            
            fm.beginTransaction()
                    .replace(R.id.drawer_side_menu, new SideMenuFragment())
                    .commit();

        }
    }
}
