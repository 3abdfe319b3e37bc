package com.example.everykind;

import android.app.Activity;
import android.os.Bundle;
import android.view.WindowManager;

// Hosts the screen's fragment TabsFragment.
public class TabsActivity extends android.support.v7.app.AppCompatActivity {

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.activity_tabs);
        setTitle(getString(R.string.pages_title));

        if (savedInstanceState == null) {
            getFragmentManager().beginTransaction()
                    .add(R.id.container, new TabsFragment())
                    .commit();
        }
    }

    @Override
    protected void onStart() {
        super.onStart();

    }
}
