package com.google.android.gms.maps.model;

// Stand-in for the maps library's marker options.
public class MarkerOptions {
    public MarkerOptions position(LatLng latLng) { return this; }
}
