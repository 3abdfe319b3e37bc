package com.google.android.gms.maps;

// Stand-in for the maps library's map view.
public class MapView extends android.view.View {
    public void onCreate(android.os.Bundle savedInstanceState) {}
    public void getMapAsync(OnMapReadyCallback callback) {}
    public void onResume() {}
    public void onPause() {}
    public void onDestroy() {}
    public void onLowMemory() {}
}
