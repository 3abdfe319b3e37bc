package com.example.harbourguide;

import android.app.Activity;
import android.os.Bundle;
import android.view.WindowManager;

// Hosts the screen's fragment TidesFragment.
public class TidesActivity extends Activity {

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.activity_tides);
        setTitle(getString(R.string.tides_title));

        if (savedInstanceState == null) {
            getFragmentManager().beginTransaction()
                    .add(R.id.container, new TidesFragment())
                    .commit();
        }
    }

    @Override
    protected void onStart() {
        super.onStart();

    }
}
