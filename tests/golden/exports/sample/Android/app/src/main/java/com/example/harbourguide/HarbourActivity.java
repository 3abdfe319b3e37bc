package com.example.harbourguide;

import android.app.Activity;
import android.os.Bundle;
import android.view.WindowManager;

// Hosts the screen's fragment HarbourFragment.
public class HarbourActivity extends Activity {

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.activity_harbour);
        setTitle(getString(R.string.harbour_title));

        if (savedInstanceState == null) {
            getFragmentManager().beginTransaction()
                    .add(R.id.container, new HarbourFragment())
                    .commit();
        }
    }

    @Override
    protected void onStart() {
        super.onStart();
        
        // This is the app's first launch activity.
        // The UI is ready and the app may be brought to front next.
        

    }
}
