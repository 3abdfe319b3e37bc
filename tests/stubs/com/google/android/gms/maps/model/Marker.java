package com.google.android.gms.maps.model;

// Stand-in for the maps library's marker.
public class Marker {
}
