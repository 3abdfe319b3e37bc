package com.google.android.gms.maps.model;

// Stand-in for the maps library's camera position.
public class CameraPosition {
    public final float zoom = 0;
}
