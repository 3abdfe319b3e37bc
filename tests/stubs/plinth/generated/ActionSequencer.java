package plinth.generated;

// Stand-in for the utility class an Android export adds for sequenced actions: runs its actions in order;
// an action answering false holds the sequence until resume() (or cancel(), which ends it).
public class ActionSequencer {
    public interface Action {
        boolean execute();
    }

    public interface FinishAction {
        void execute();
    }

    private Action[] mActions = new Action[0];
    private int mNext = 0;
    private final java.util.ArrayList<FinishAction> mFinishActions = new java.util.ArrayList<>();

    public void run(android.app.Activity activity, Action[] actions) {
        mActions = actions;
        mNext = 0;
        resume();
    }

    public void resume() {
        while (mNext < mActions.length) {
            if (!mActions[mNext++].execute())
                return;
        }
        finish();
    }

    public void cancel() {
        mNext = mActions.length;
        finish();
    }

    public void addFinishAction(FinishAction action) {
        mFinishActions.add(action);
    }

    private void finish() {
        for (FinishAction action : mFinishActions)
            action.execute();
        mFinishActions.clear();
    }
}
