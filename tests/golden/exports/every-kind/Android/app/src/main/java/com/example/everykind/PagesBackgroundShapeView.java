package com.example.everykind;

import android.content.*;
import android.content.res.TypedArray;
import android.graphics.*;
import android.text.*;
import android.util.*;
import android.view.*;

public class PagesBackgroundShapeView extends View {


    // The size in pixels the view is laid out with; 0 before it is laid out.
    protected float m_realLayoutWidthInPx = 0.0f;
    protected float m_realLayoutHeightInPx = 0.0f;

    public PagesBackgroundShapeView(Context context) {
        super(context);
        initGeneratedView();
    }

    public PagesBackgroundShapeView(Context context, AttributeSet attrs) {
        super(context, attrs);
        initGeneratedView();
    }

    public PagesBackgroundShapeView(Context context, AttributeSet attrs, int defStyleAttr) {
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

    
    @Override
    protected void onDraw(Canvas canvas) {
        Path path;
        Paint paint;
        
        super.onDraw(canvas);
        
        canvas.scale(m_realLayoutWidthInPx/750.0f, m_realLayoutHeightInPx/1334.0f);
        canvas.translate(375.0f, 667.0f);
        path = new Path();
        path.moveTo(-375.0f, -667.0f);
          path.lineTo(375.0f, -667.0f);
        path.lineTo(375.0f, 667.0f);
        path.lineTo(-375.0f, 667.0f);
        
        path.close();
        paint = new Paint(Paint.ANTI_ALIAS_FLAG);
        paint.setStyle(Paint.Style.FILL);
        paint.setARGB(255, 255, 255, 255);
        canvas.drawPath(path, paint);
    }

}
