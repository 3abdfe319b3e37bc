package com.example.harbourguide;

import android.app.Fragment;
import android.content.Intent;
import android.os.Bundle;
import android.view.LayoutInflater;
import android.view.View;
import android.view.ViewGroup;

// Shows the view BerthsHeadView as a screen of its own and passes the fragment's lifecycle on to it.
public class BerthsHeadFragment extends Fragment {

    private BerthsHeadView mView;

    public BerthsHeadFragment() {  // fragment must have a constructor
    }

    @Override
    public View onCreateView(LayoutInflater inflater, ViewGroup container, Bundle savedInstanceState) {
        mView = new BerthsHeadView(this);
        return mView;
    }
    
    @Override
    public void onDestroy() {
        super.onDestroy();
        
        mView.onDestroy();
    }
}
