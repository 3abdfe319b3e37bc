package com.example.harbourguide;

import java.net.HttpURLConnection;
import java.net.URL;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Set;
import android.content.Context;
import android.content.res.Resources;
import android.graphics.Bitmap;
import android.graphics.BitmapFactory;
import android.graphics.Typeface;
import android.graphics.drawable.BitmapDrawable;
import android.graphics.drawable.Drawable;
import android.os.AsyncTask;
import android.os.Handler;
import android.os.Looper;
import android.util.Log;

public class AppData {
    
    public static Class activityClassByScreenName(String name) {
        HashMap<String, Class> screens = new HashMap<>();
        screens.put("about", AboutActivity.class);
        screens.put("tides", TidesActivity.class);
        screens.put("harbour", HarbourActivity.class);
        Class cls = (name != null) ? screens.get(name.toLowerCase()) : null;
        if (cls == null) {
            Log.e("", "** AppData.activityClassByScreenName(): no match for '" + name + "'");
        }
        return cls;
    }

    public static DataSheet localizationSheetDataSheet;

    public static DataSheet berthsDataSheet;

    public static DataSheet portsDataSheet;

    public static DataSheet getDataSheetByName(String name) throws Exception {
        switch (name) {
            case "Localization sheet": return localizationSheetDataSheet;
            case "Berths": return berthsDataSheet;
            case "Ports": return portsDataSheet;
            default:
                throw new Exception(String.format("No data sheet found with name '%s'.", name));
        }
    }

    public interface OnLoadingDrawableFinishedListener {
        void onLoadingDrawableFinished(Drawable d, boolean isAsync);
    }

    public static void loadDrawableFromUrl(final Context context, String url, final OnLoadingDrawableFinishedListener listener) {
        if (url == null) {
            listener.onLoadingDrawableFinished(null, false);
            return;
        }
        if (url.startsWith("asset://")) {
            // assume extension is dot + three letters
            String name = url.substring(8);
            name = (name.length() > 4) ? name.substring(0, name.length() - 4) : name;
            Resources res = context.getResources();
            int id = res.getIdentifier("drawable/" + name, null, context.getPackageName());
            listener.onLoadingDrawableFinished((id != 0) ? res.getDrawable(id) : null, false);
            return;
        }
        if (url.startsWith("documents://")) {
            java.io.File dir = context.getExternalFilesDir(null);
            Drawable d = null;
            if (dir != null) {
                Bitmap bitmap = BitmapFactory.decodeFile(dir.getPath() + java.io.File.separator + url.substring(12));
                d = (bitmap != null) ? new BitmapDrawable(context.getResources(), bitmap) : null;
            }
            listener.onLoadingDrawableFinished(d, false);
            return;
        }
        if ( !url.startsWith("http")) {
            listener.onLoadingDrawableFinished(null, false);
            return;
        }
        final String address = url;
        new AsyncTask<Void, Void, Void>() {
            @Override
            protected Void doInBackground(Void... params) {
                Drawable d = null;
                try {
                    HttpURLConnection connection = (HttpURLConnection) new URL(address).openConnection();
                    if (connection.getResponseCode() == 200) {
                        Bitmap bitmap = BitmapFactory.decodeStream(connection.getInputStream());
                        d = (bitmap != null) ? new BitmapDrawable(context.getResources(), bitmap) : null;
                    }
                    connection.disconnect();
                } catch (Exception e) {
                    Log.e("", "could not load " + address, e);
                    d = null;
                }
                final Drawable result = d;
                new Handler(Looper.getMainLooper()).post(new Runnable() {
                    @Override
                    public void run() {
                        listener.onLoadingDrawableFinished(result, true);
                    }
                });
                return null;
            }
        }.execute();
    }

    public static String dataSlot_berthsize;
    public static String dataSlot_homeport;
    public static String dataSlot_lightson;
    public static String dataSlot_tideday;
    public static String dataSlot_visitor;

    public interface IDataSlotChangeListener {
        void dataSlotUpdated(String name);
    }

    private static final ArrayList<IDataSlotChangeListener> sDataSlotListeners = new ArrayList<>();

    public static void addListener(IDataSlotChangeListener listener) {
        synchronized (sDataSlotListeners) {
            if (listener != null && !sDataSlotListeners.contains(listener)) {
                sDataSlotListeners.add(listener);
            }
        }
    }

    public static void removeListener(IDataSlotChangeListener listener) {
        synchronized (sDataSlotListeners) {
            sDataSlotListeners.remove(listener);
        }
    }

    // Tells every listener that the slot of that name has a new value. Listeners may add or remove
    // listeners while they are told.
    public static void notifyDataSlotModified(String name) {
        ArrayList<IDataSlotChangeListener> listeners;
        synchronized (sDataSlotListeners) {
            listeners = new ArrayList<>(sDataSlotListeners);
        }
        for (IDataSlotChangeListener listener : listeners) {
            listener.dataSlotUpdated(name);
        }
    }

    public static HashMap<String, Object> getDataSlotValues() {
        HashMap<String, Object> values = new HashMap<>();
        values.put("berth size", (dataSlot_berthsize != null) ? dataSlot_berthsize : "");
        values.put("home port", (dataSlot_homeport != null) ? dataSlot_homeport : "");
        values.put("lights on", (dataSlot_lightson != null) ? dataSlot_lightson : "");
        values.put("tide day", (dataSlot_tideday != null) ? dataSlot_tideday : "");
        values.put("visitor", (dataSlot_visitor != null) ? dataSlot_visitor : "");
        return values;
    }

    private static final HashMap<String, Typeface> sTypefaces = new HashMap<>();

    // The font of that name from the app's assets ("fonts/<name>.ttf" or ".otf"), loaded once; null when
    // the app does not hold it.
    public static Typeface getTypeface(String fontName, Context context) {
        synchronized (sTypefaces) {
            if (sTypefaces.containsKey(fontName)) {
                return sTypefaces.get(fontName);
            }
            Typeface typeface = null;
            for (String extension : new String[] { ".ttf", ".otf" }) {
                try {
                    typeface = Typeface.createFromAsset(context.getAssets(), "fonts/" + fontName + extension);
                    break;
                } catch (Exception e) {
                    typeface = null;
                }
            }
            if (typeface == null) {
                Log.e("AppData", "font not found in assets: " + fontName, null);
            }
            sTypefaces.put(fontName, typeface);
            return typeface;
        }
    }

    public static String getLocalizedString(String key, String value) {
        String str = (localizationSheetDataSheet != null) ? ((LocalizationSheetDataSheet) localizationSheetDataSheet).getLocalizedStringForKey(key) : null;
        return (str != null) ? str : value;
    }
    
}
