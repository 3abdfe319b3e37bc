package a.b.c;

import android.content.*;
import android.content.res.TypedArray;
import android.graphics.*;
import android.graphics.drawable.Drawable;
import android.text.*;
import android.util.*;
import android.view.*;
import android.widget.FrameLayout;
import android.widget.ImageView;
import android.widget.LinearLayout;

public class MainPhotoView extends LinearLayout {



    private ImageView m_tile0;
    private ImageView m_tile1;
    // This value represents scaling applied to the image by Gorvane Zavira on export.
    private float m_contentOriginalScale = 1.0f;
    

    private Matrix m_contentTransform;

    private boolean m_imageOverriden = false;

    private ScaleGestureDetector m_userGestureScaleDetector;
    private Matrix m_userGestureMatrix = new Matrix();
    private float m_userGesturePrevX;
    private float m_userGesturePrevY;
    private int m_userGesturePointerIndex = -1;
    private boolean m_gesturesLocked = true;
    
    public MainPhotoView(Context context) {
        super(context);
        init(null, 0);
        createViews(context);
    }
    
    public MainPhotoView(Context context, AttributeSet attrs) {
        super(context, attrs);
        init(attrs, 0);
        createViews(context);
    }
    
    public MainPhotoView(Context context, AttributeSet attrs, int defStyle) {
        super(context, attrs, defStyle);
        init(attrs, defStyle);
        createViews(context);
    }
   
    private void init(AttributeSet attrs, int defStyle) {
        m_userGestureScaleDetector = new ScaleGestureDetector(getContext(), new ScaleGestureDetector.SimpleOnScaleGestureListener() {
            @Override
            public boolean onScale(ScaleGestureDetector detector) {
                m_gesturesLocked = false;
                
                float v[] = new float[9];
                m_userGestureMatrix.getValues(v);
                
                float focusX = detector.getFocusX();
                float focusY = detector.getFocusY();
                float scaleFactor = detector.getScaleFactor();
                
                final float minScale = 0.100f;
                final float maxScale = 10.000f;
                float absoluteSc = v[Matrix.MSCALE_X]*scaleFactor;
                if (absoluteSc < minScale) scaleFactor *= (minScale/absoluteSc);
                if (absoluteSc > maxScale) scaleFactor *= (maxScale/absoluteSc);
                
                m_userGestureMatrix.postTranslate(-focusX, -focusY);
                m_userGestureMatrix.postScale(scaleFactor, scaleFactor);
                m_userGestureMatrix.postTranslate(focusX, focusY);
                return true;
            }
        });
    }

    private void createViews(Context context) {
        ImageView imageView;
        Drawable d = null;
        
        this.setOrientation(VERTICAL);
        
        imageView = new ImageView(context);
        d = getResources().getDrawable(R.drawable.mainphoto_flowtile0);
        imageView.setImageDrawable(d);
        imageView.setScaleType(ImageView.ScaleType.FIT_XY);
        imageView.setLayerType(LAYER_TYPE_HARDWARE, null);
        this.addView(imageView);
        m_tile0 = imageView;
        
        imageView = new ImageView(context);
        d = getResources().getDrawable(R.drawable.mainphoto_flowtile1);
        imageView.setImageDrawable(d);
        imageView.setScaleType(ImageView.ScaleType.FIT_XY);
        imageView.setLayerType(LAYER_TYPE_HARDWARE, null);
        this.addView(imageView);
        m_tile1 = imageView;
        
        applyLayoutAndContentTransform(720, 1280, null, 1.0f);  // default; will be reset by fragment
    }

    // Lays the content out for the screen format's size: layoutW × layoutH pixels at the layout scale
    // layoutSc, with the content transform of that format (null when the screen gives none). A picture
    // set from data is laid out by its own rules instead.
    public void applyLayoutAndContentTransform(int layoutW, int layoutH, Matrix matrix, float layoutSc) {
        if (m_imageOverriden) {
            return;
        }
        Drawable d;
        LinearLayout.LayoutParams lp;
        int w, h;
        float sc;
        
        d = m_tile0.getDrawable();
        w = d.getIntrinsicWidth();
        h = d.getIntrinsicHeight();
        sc = (float)layoutW / w;
        lp = new LinearLayout.LayoutParams((int)(w*sc), (int)(h*sc));
        m_tile0.setLayoutParams(lp);
        
        d = m_tile1.getDrawable();
        w = d.getIntrinsicWidth();
        h = d.getIntrinsicHeight();
        sc = (float)layoutW / w;
        lp = new LinearLayout.LayoutParams((int)(w*sc), (int)(h*sc));
        m_tile1.setLayoutParams(lp);
        
    }

}
