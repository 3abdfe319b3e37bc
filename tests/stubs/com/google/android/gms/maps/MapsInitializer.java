package com.google.android.gms.maps;

// Stand-in for the maps library's initializer.
public class MapsInitializer {
    public static int initialize(android.content.Context context) { return 0; }
}
