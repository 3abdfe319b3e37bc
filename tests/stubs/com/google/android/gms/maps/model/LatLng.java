package com.google.android.gms.maps.model;

// Stand-in for the maps library's position.
public class LatLng {
    public LatLng(double latitude, double longitude) {}
}
