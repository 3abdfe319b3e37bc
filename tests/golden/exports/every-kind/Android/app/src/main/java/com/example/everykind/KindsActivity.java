package com.example.everykind;

import android.app.Activity;
import android.os.Bundle;
import android.view.WindowManager;

// Hosts the screen's fragment KindsFragment.
public class KindsActivity extends Activity {

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.activity_kinds);
        setTitle(getString(R.string.kinds_title));

        if (savedInstanceState == null) {
            getFragmentManager().beginTransaction()
                    .add(R.id.container, new KindsFragment())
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
