package com.example.everykind;

import android.app.Application;
import android.content.SharedPreferences;
import android.graphics.Bitmap;
import android.graphics.BitmapFactory;

import java.io.File;
import java.io.FileOutputStream;
import java.util.Timer;
import java.util.TimerTask;

public class EveryKindApplication extends Application {

    @Override
    public void onCreate() {
        super.onCreate();
        
        final SharedPreferences prefs = getSharedPreferences("AppPrefs", 0);
        AppData.dataSlot_headline = "Tide tables";
        AppData.localizationSheetDataSheet = new LocalizationSheetDataSheet(this);
        AppData.harboursDataSheet = new HarboursDataSheet(this);

    }
    
    @Override
    public void onTrimMemory(int level) {
        super.onTrimMemory(level);
        
        if (level >= TRIM_MEMORY_RUNNING_LOW) {
            AppData.localizationSheetDataSheet.releaseCachedData();
            AppData.harboursDataSheet.releaseCachedData();
        }
    }

}
