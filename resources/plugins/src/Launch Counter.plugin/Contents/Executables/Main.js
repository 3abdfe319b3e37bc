this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Launch Counter";
    case 'shortDisplayText': return "Counts how often the app was started.";
    case 'defaultNameForNewInstance': return "launchCounter";
  }
};

this.publishedInteractActions = function() {
  return [ { id: 'resetCount', displayName: 'Reset launch count', takesArgument: false } ];
};

this.renderIcon = function(canvas) {
  var ctx = canvas.getContext('2d');
  ctx.fillStyle = '#2a7ae2';
  ctx.font = 'bold ' + Math.round(canvas.height * 0.6) + 'px sans-serif';
  ctx.fillText('#', canvas.width * 0.3, canvas.height * 0.75);
};

this.writeIOSCodeForAppDelegateMethod = function(method) {
  if (method !== 'didFinishLaunchingWithOptions') return '';
  return 'NSInteger launches = [[NSUserDefaults standardUserDefaults] integerForKey:@"launchCount"] + 1;\n' +
         '[[NSUserDefaults standardUserDefaults] setInteger:launches forKey:@"launchCount"];\n';
};

this.writeIOSCodeForPublishedInteractAction = function(actionId, exporter, varExpr, arg) {
  return '[[NSUserDefaults standardUserDefaults] setInteger:0 forKey:@"launchCount"];\n';
};

this.writeAndroidCodeForApplicationMethod = function(method) {
  if (method !== 'onCreate') return '';
  return 'android.content.SharedPreferences launchPrefs = getSharedPreferences("launchCounter", MODE_PRIVATE);\n' +
         'launchPrefs.edit().putInt("launchCount", launchPrefs.getInt("launchCount", 0) + 1).apply();\n';
};

this.writeAndroidCodeForPublishedInteractAction = function(actionId, exporter, varExpr, arg) {
  return 'getContext().getSharedPreferences("launchCounter", android.content.Context.MODE_PRIVATE).edit().putInt("launchCount", 0).apply();\n';
};
