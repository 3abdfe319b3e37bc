package com.example.everykind;

import android.app.Activity;
import android.os.Bundle;
import android.view.WindowManager;

// Hosts the screen's fragment GateFragment.
public class GateActivity extends Activity {

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.activity_gate);
        setTitle(getString(R.string.gate_title));

        if (savedInstanceState == null) {
            getFragmentManager().beginTransaction()
                    .add(R.id.container, new GateFragment())
                    .commit();
        }
    }

    @Override
    protected void onStart() {
        super.onStart();

    }
}
