package com.example.everykind;

import android.app.Activity;
import android.os.Bundle;
import android.view.WindowManager;

// Hosts the screen's fragment PagesFragment.
public class PagesActivity extends Activity {

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.activity_pages);
        setTitle(getString(R.string.pages_title));

        if (savedInstanceState == null) {
            getFragmentManager().beginTransaction()
                    .add(R.id.container, new PagesFragment())
                    .commit();
        }
    }

    @Override
    protected void onStart() {
        super.onStart();

    }
}
