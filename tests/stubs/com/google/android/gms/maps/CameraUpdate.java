package com.google.android.gms.maps;

// Stand-in for the maps library's camera update.
public class CameraUpdate {
}
