package com.example.shapes;

import android.content.*;
import android.content.res.TypedArray;
import android.graphics.*;
import android.text.*;
import android.util.*;
import android.view.*;

public class RuleView extends View {


    // The size in pixels the view is laid out with; 0 before it is laid out.
    protected float m_realLayoutWidthInPx = 0.0f;
    protected float m_realLayoutHeightInPx = 0.0f;

    public RuleView(Context context) {
        super(context);
        initGeneratedView();
    }

    public RuleView(Context context, AttributeSet attrs) {
        super(context, attrs);
        initGeneratedView();
    }

    public RuleView(Context context, AttributeSet attrs, int defStyleAttr) {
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
        
        path = new Path();
        path.moveTo(0.0f, canvas.getHeight()/2);
        path.lineTo(canvas.getWidth(), canvas.getHeight()/2);
        path.close();
        
        paint = new Paint(Paint.ANTI_ALIAS_FLAG);
        paint.setStyle(Paint.Style.STROKE);
        paint.setARGB(255, 255, 0, 0);
        paint.setStrokeWidth(2.0f);
        paint.setStrokeCap(Paint.Cap.SQUARE);
        canvas.drawPath(path, paint);
    }

}
