this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Device Info";
    case 'shortDisplayText': return "Gives the app the device's model and system version.";
    case 'defaultNameForNewInstance': return "deviceInfo";
  }
};

this.appDataKeysInExportedProject = { deviceModel: 'text', systemVersion: 'text' };

this.renderIcon = function(canvas) {
  var ctx = canvas.getContext('2d');
  ctx.strokeStyle = '#444444';
  ctx.lineWidth = 2;
  ctx.strokeRect(canvas.width * 0.3, canvas.height * 0.1, canvas.width * 0.4, canvas.height * 0.8);
};

this.writeIOSCodeForAppDelegateMethod = function(method) {
  if (method !== 'didFinishLaunchingWithOptions') return '';
  return 'self.dataStore[@"deviceModel"] = [UIDevice currentDevice].model;\n' +
         'self.dataStore[@"systemVersion"] = [UIDevice currentDevice].systemVersion;\n';
};

this.writeAndroidCodeForApplicationMethod = function(method) {
  if (method !== 'onCreate') return '';
  return 'AppData.put("deviceModel", android.os.Build.MODEL);\n' +
         'AppData.put("systemVersion", android.os.Build.VERSION.RELEASE);\n';
};
