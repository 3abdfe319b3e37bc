package android.os;

// Stand-in for the platform's background task: runs at once on the calling thread.
public abstract class AsyncTask<Params, Progress, Result> {
    @SuppressWarnings("unchecked")
    protected abstract Result doInBackground(Params... params);

    @SafeVarargs
    public final AsyncTask<Params, Progress, Result> execute(Params... params) {
        doInBackground(params);
        return this;
    }
}
