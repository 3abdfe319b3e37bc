package com.example.MyApp;

import android.app.Application;
import android.content.SharedPreferences;
import android.graphics.Bitmap;
import android.graphics.BitmapFactory;

import java.io.File;
import java.io.FileOutputStream;
import java.util.Timer;
import java.util.TimerTask;

public class MyAppApplication extends Application {

    @Override
    public void onCreate() {
        super.onCreate();
        
        final SharedPreferences prefs = getSharedPreferences("AppPrefs", 0);
        AppData.dataSlot_title = "Hello";
        AppData.localizationSheetDataSheet = new LocalizationSheetDataSheet(this);
        AppData.itemsDataSheet = new ItemsDataSheet(this);

        AppData.loadData_Feed("", AppData.itemsDataSheet);

        new Timer().scheduleAtFixedRate(new TimerTask() {
            @Override
            public void run() {
                AppData.loadData_Feed("", AppData.itemsDataSheet);
            }
        }, (long)(2.5*1000), (long)(2.5*1000));

    }
    
    @Override
    public void onTrimMemory(int level) {
        super.onTrimMemory(level);
        
        if (level >= TRIM_MEMORY_RUNNING_LOW) {
            AppData.localizationSheetDataSheet.releaseCachedData();
            AppData.itemsDataSheet.releaseCachedData();
        }
    }

}
