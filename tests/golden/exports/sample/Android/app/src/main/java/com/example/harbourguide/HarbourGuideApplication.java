package com.example.harbourguide;

import android.app.Application;
import android.content.SharedPreferences;
import android.graphics.Bitmap;
import android.graphics.BitmapFactory;

import java.io.File;
import java.io.FileOutputStream;
import java.util.Timer;
import java.util.TimerTask;

public class HarbourGuideApplication extends Application {

    @Override
    public void onCreate() {
        super.onCreate();
        
        final SharedPreferences prefs = getSharedPreferences("AppPrefs", 0);
        AppData.dataSlot_berthsize = "";
        AppData.dataSlot_homeport = "";
        AppData.dataSlot_lightson = "";
        AppData.dataSlot_tideday = "";
        AppData.dataSlot_visitor = "Ahoy!";
        AppData.localizationSheetDataSheet = new LocalizationSheetDataSheet(this);
        AppData.berthsDataSheet = new BerthsDataSheet(this);
        AppData.portsDataSheet = new PortsDataSheet(this);

    }
    
    @Override
    public void onTrimMemory(int level) {
        super.onTrimMemory(level);
        
        if (level >= TRIM_MEMORY_RUNNING_LOW) {
            AppData.localizationSheetDataSheet.releaseCachedData();
            AppData.berthsDataSheet.releaseCachedData();
            AppData.portsDataSheet.releaseCachedData();
        }
    }

}
