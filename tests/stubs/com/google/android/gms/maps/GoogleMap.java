package com.google.android.gms.maps;

import com.google.android.gms.maps.model.CameraPosition;
import com.google.android.gms.maps.model.Marker;
import com.google.android.gms.maps.model.MarkerOptions;

// Stand-in for the maps library's map.
public class GoogleMap {
    public void setMyLocationEnabled(boolean enabled) {}
    public void moveCamera(CameraUpdate update) {}
    public void animateCamera(CameraUpdate update) {}
    public CameraPosition getCameraPosition() { return new CameraPosition(); }
    public Marker addMarker(MarkerOptions options) { return new Marker(); }
}
