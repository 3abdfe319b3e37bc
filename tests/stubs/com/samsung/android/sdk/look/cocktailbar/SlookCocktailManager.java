package com.samsung.android.sdk.look.cocktailbar;

import android.content.Context;
import android.widget.RemoteViews;

// Stand-in for the edge SDK's panel manager: keeps the views last handed to each panel instance.
public class SlookCocktailManager {
    private final java.util.TreeMap<Integer, RemoteViews> mViews = new java.util.TreeMap<>();

    public static SlookCocktailManager getInstance(Context context) {
        return new SlookCocktailManager();
    }

    public void updateCocktail(int cocktailId, RemoteViews views) {
        mViews.put(cocktailId, views);
    }

    public RemoteViews viewsOf(int cocktailId) {
        return mViews.get(cocktailId);
    }
}
