package com.samsung.android.sdk.look.cocktailbar;

import android.content.Context;

// Stand-in for the edge SDK's panel provider: the system calls onUpdate with the panel's instances.
public class SlookCocktailProvider {
    public void onUpdate(Context context, SlookCocktailManager cocktailBarManager, int[] cocktailIds) {}
}
