package plinth.generated;

import android.animation.Keyframe;
import android.animation.ObjectAnimator;
import android.animation.PropertyValuesHolder;
import android.app.Activity;
import android.app.Dialog;
import android.app.Fragment;
import android.content.Intent;
import android.net.Uri;
import android.util.Log;
import android.view.View;
import android.view.ViewTreeObserver;
import java.util.HashMap;
import java.util.HashSet;

public class HomeFragment extends Fragment {
    private final HomeFragment fragment = this;
    private DataSheet mDataSheet;
    private int mDataSheetRowIndex;
    private final HashSet<String> mDeferredDataSlotUpdates = new HashSet<>();
    private java.util.Map<String, Object> lastSentValues;
    private View mHero;
    private String mHero_dataSheetValue;
    private View mPlain;
    private String mPlain_dataSheetValue;

    private void performActions(final View view) {
    }

    private void setUpViews() {
        mHero.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {
            @Override
            public void onGlobalLayout() {
                if (android.os.Build.VERSION.SDK_INT >= 16) {
                    mHero.getViewTreeObserver().removeOnGlobalLayoutListener(this);
                } else {
                    mHero.getViewTreeObserver().removeGlobalOnLayoutListener(this);
                }
                
                layoutPos_mHero.set(mHero.getX(), mHero.getY());
                mHero.setAlpha(1.0f);
                mHero.animate().alpha(0.0f).setDuration(250).setStartDelay(350);
            }
        });
        mHero.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {
            @Override
            public void onGlobalLayout() {
                if (android.os.Build.VERSION.SDK_INT >= 16) {
                    mHero.getViewTreeObserver().removeOnGlobalLayoutListener(this);
                } else {
                    mHero.getViewTreeObserver().removeGlobalOnLayoutListener(this);
                }
                
                layoutPos_mHero.set(mHero.getX(), mHero.getY());
                mHero.setX(-mHero.getWidth() - 1);
                mHero.animate().x(layoutPos_mHero.x).setDuration(1000).setStartDelay(250);
            }
        });
        mHero.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {
            @Override
            public void onGlobalLayout() {
                if (android.os.Build.VERSION.SDK_INT >= 16) {
                    mHero.getViewTreeObserver().removeOnGlobalLayoutListener(this);
                } else {
                    mHero.getViewTreeObserver().removeGlobalOnLayoutListener(this);
                }
                
                layoutPos_mHero.set(mHero.getX(), mHero.getY());
                mHero.setScaleX(0.5f);
                ObjectAnimator animator = ObjectAnimator.ofPropertyValuesHolder(mHero,
                        PropertyValuesHolder.ofKeyframe("rotation",
                                Keyframe.ofFloat(0f, 0f),
                                Keyframe.ofFloat(0.3f, 90f),
                                Keyframe.ofFloat(1f, 0f)
                        ),
                        PropertyValuesHolder.ofKeyframe("scaleX",
                                Keyframe.ofFloat(0f, 0.5f),
                                Keyframe.ofFloat(0.3f, 1f),
                                Keyframe.ofFloat(1f, 1.25f)
                        ),
                        PropertyValuesHolder.ofKeyframe("scaleY",
                                Keyframe.ofFloat(0f, 1f),
                                Keyframe.ofFloat(0.3f, 2f),
                                Keyframe.ofFloat(1f, 1f)
                        )
                );
                animator.setRepeatCount(2);
                animator.setDuration(250);
                animator.setStartDelay(250);
                animator.setInterpolator(new android.view.animation.LinearInterpolator());
                animator.start();
            }
        });
        mHero.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {
            @Override
            public void onGlobalLayout() {
                if (android.os.Build.VERSION.SDK_INT >= 16) {
                    mHero.getViewTreeObserver().removeOnGlobalLayoutListener(this);
                } else {
                    mHero.getViewTreeObserver().removeGlobalOnLayoutListener(this);
                }
                
                layoutPos_mHero.set(mHero.getX(), mHero.getY());
            }
        });
        mHero.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {
            @Override
            public void onGlobalLayout() {
                if (android.os.Build.VERSION.SDK_INT >= 16) {
                    mHero.getViewTreeObserver().removeOnGlobalLayoutListener(this);
                } else {
                    mHero.getViewTreeObserver().removeGlobalOnLayoutListener(this);
                }
                
                layoutPos_mHero.set(mHero.getX(), mHero.getY());
            }
        });
        mHero.getViewTreeObserver().addOnGlobalLayoutListener(new ViewTreeObserver.OnGlobalLayoutListener() {
            @Override
            public void onGlobalLayout() {
                if (android.os.Build.VERSION.SDK_INT >= 16) {
                    mHero.getViewTreeObserver().removeOnGlobalLayoutListener(this);
                } else {
                    mHero.getViewTreeObserver().removeGlobalOnLayoutListener(this);
                }
                
                layoutPos_mHero.set(mHero.getX(), mHero.getY());
                mHero.setY(layoutPos_mHero.y);
            }
        });
    }

    private void onScrollChanged(int scrollPos, int m_prevPos) {
    if (scrollPos > 600 && m_prevPos <= 600) {
        mHero.animate().y(fragment.getView().getHeight() + 1).setDuration(400).setStartDelay(0);
    }
    else if (scrollPos < 600 && m_prevPos >= 600) {
        mHero.animate().y(layoutPos_mHero.y).setDuration(400).setStartDelay(0);
    }

    }

    private final android.graphics.PointF layoutPos_mHero = new android.graphics.PointF();
}
