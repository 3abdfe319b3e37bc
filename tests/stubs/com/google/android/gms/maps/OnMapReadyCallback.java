package com.google.android.gms.maps;

// Stand-in for the maps library's ready callback.
public interface OnMapReadyCallback {
    void onMapReady(GoogleMap googleMap);
}
