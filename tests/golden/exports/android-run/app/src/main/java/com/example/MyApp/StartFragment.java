package com.example.MyApp;

public class StartFragment extends android.app.Fragment {
}
