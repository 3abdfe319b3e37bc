package com.example.harbourguide;

import android.content.*;
import android.content.res.TypedArray;
import android.graphics.*;
import android.text.*;
import android.util.*;
import android.view.*;

public class AboutHeaderGraphicView extends View {


    // The size in pixels the view is laid out with; 0 before it is laid out.
    protected float m_realLayoutWidthInPx = 0.0f;
    protected float m_realLayoutHeightInPx = 0.0f;

    public AboutHeaderGraphicView(Context context) {
        super(context);
        initGeneratedView();
    }

    public AboutHeaderGraphicView(Context context, AttributeSet attrs) {
        super(context, attrs);
        initGeneratedView();
    }

    public AboutHeaderGraphicView(Context context, AttributeSet attrs, int defStyleAttr) {
        super(context, attrs, defStyleAttr);
        initGeneratedView();
    }

    private void initGeneratedView() {        
        setLayerType(LAYER_TYPE_HARDWARE, null);
    }

    @Override
    protected void onSizeChanged(int w, int h, int oldw, int oldh) {
        super.onSizeChanged(w, h, oldw, oldh);
        m_realLayoutWidthInPx = w;
        m_realLayoutHeightInPx = h;
    }

    
    // These drawing objects are created when needed in onDraw().
    // Statics are not thread-safe (reentrant), but this is not an issue
    // because onDraw() is only called on the main thread.
    private static Path[] s_paths = null;
    private static Paint[] s_paints = null;
    
    @Override
    protected void onDraw(Canvas canvas) {
        if (s_paths == null) {
            s_paths = new Path[2];
            s_paints = new Paint[2];
            s_paths[0] = new Path();
            s_paints[0] = new Paint();
            s_paths[0].moveTo(0.0f, 0.0f);
              s_paths[0].lineTo(160.0f, 0.0f);
            s_paths[0].lineTo(160.0f, 80.0f);
            s_paths[0].lineTo(0.0f, 80.0f);
            
            s_paths[0].close();
            s_paints[0] = new Paint(Paint.ANTI_ALIAS_FLAG);
            s_paints[0].setStyle(Paint.Style.FILL);
            s_paints[0].setARGB(255, 142, 81, 204);
            s_paths[1] = new Path();
            s_paints[1] = new Paint();
            s_paths[1].moveTo(160.0f, 0.0f);
              s_paths[1].lineTo(320.0f, 0.0f);
            s_paths[1].lineTo(320.0f, 80.0f);
            s_paths[1].lineTo(160.0f, 80.0f);
            
            s_paths[1].close();
            s_paints[1] = new Paint(Paint.ANTI_ALIAS_FLAG);
            s_paints[1].setStyle(Paint.Style.FILL);
            s_paints[1].setARGB(255, 107, 61, 153);
        }
        
        Path path;
        Paint paint;
        
        super.onDraw(canvas);
        
        canvas.save();
        float displayScale = ((m_realLayoutWidthInPx > 0.0f) ? m_realLayoutWidthInPx : canvas.getWidth()) / 750.0f;
        canvas.scale(displayScale, displayScale);
        
        canvas.translate(375.0f, 80.0f);
        canvas.scale(2.0f, 2.0f);
        canvas.translate(-160.0f, -40.0f);
        
        canvas.save();
        canvas.scale(1.0f, 1.0f);
        path = s_paths[0];
        paint = s_paints[0];
        canvas.drawPath(path, paint);
        path = s_paths[1];
        paint = s_paints[1];
        canvas.drawPath(path, paint);
        
        canvas.restore();
        
        canvas.restore();
    }

}
