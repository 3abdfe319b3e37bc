package com.example.MyApp;

public class StartActivity extends android.app.Activity {
}
