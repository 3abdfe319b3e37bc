package com.google.android.gms.maps;

import com.google.android.gms.maps.model.LatLng;

// Stand-in for the maps library's camera update factory.
public class CameraUpdateFactory {
    public static CameraUpdate newLatLngZoom(LatLng latLng, float zoom) { return new CameraUpdate(); }
}
