package com.example.MyApp;

import android.app.Activity;
import android.os.Bundle;
import android.view.WindowManager;

// Hosts the screen's fragment GalleryFragment.
public class GalleryActivity extends android.support.v7.app.AppCompatActivity {

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        setContentView(R.layout.activity_gallery);
        setTitle(getString(R.string.gallery_title));

        if (savedInstanceState == null) {
            getFragmentManager().beginTransaction()
                    .add(R.id.container, new GalleryFragment())
                    .commit();
        }
    }

    @Override
    protected void onStart() {
        super.onStart();

    }
}
