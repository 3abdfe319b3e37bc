this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Table Service";
    case 'shortDisplayText': return "Reads and writes the rows of a table kept by a web service.";
    case 'defaultNameForNewInstance': return "tableService";
  }
};

this.servicePath = '';

this.persist = function() { return { servicePath: this.servicePath }; };
this.unpersist = function(data) { if (data.servicePath !== undefined) this.servicePath = data.servicePath; };

this.inspectorUIDefinition = [
  { type: 'label', text: 'Address' },
  { type: 'textinput', id: 'servicePath', actionBinding: 'this.onPathChange' }
];
this.onPathChange = function(sender) { this.servicePath = sender.text; };

this.renderIcon = function(canvas) {
  var ctx = canvas.getContext('2d');
  ctx.strokeStyle = '#2a7ae2';
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.arc(canvas.width / 2, canvas.height / 2, Math.min(canvas.width, canvas.height) * 0.4, 0, Math.PI * 2, false);
  ctx.stroke();
};

this.sheetEditorServicePathValues = ['rows'];

this.publishedInteractActions = function() {
  return [ { id: 'reload', displayName: 'Reload table', takesArgument: false },
           { id: 'send', displayName: 'Send row', takesArgument: true, argumentLabel: 'Row' } ];
};

this.readDataSheetFromServiceAsync = function(servicePath, callback) {
  var client = new HttpClient();
  client.get(this.servicePath + '/' + servicePath, function(status, body) {
    var parsed = {};
    try { parsed = JSON.parse(body); } catch (e) { parsed = {}; }
    callback(parsed.rows || []);
  });
};

this.writeIOSCodeForDataSheetLoad = function(sheetVar) {
  return 'NSData *data = [NSData dataWithContentsOfURL:[NSURL URLWithString:@"' + this.servicePath + '/rows"]];\n' +
         'NSDictionary *reply = data ? [NSJSONSerialization JSONObjectWithData:data options:0 error:NULL] : nil;\n' +
         sheetVar + '.rows = reply[@"rows"];\n';
};

this.writeIOSCodeForSend = function(rowVar) {
  return 'NSMutableURLRequest *request = [NSMutableURLRequest requestWithURL:[NSURL URLWithString:@"' + this.servicePath + '/rows"]];\n' +
         'request.HTTPMethod = @"POST";\n' +
         'request.HTTPBody = [NSJSONSerialization dataWithJSONObject:' + rowVar + ' options:0 error:NULL];\n' +
         '[[[NSURLSession sharedSession] dataTaskWithRequest:request] resume];\n';
};

this.writeAndroidCodeForDataSheetLoad = function(sheetVar) {
  return sheetVar + '.loadJSONFromUrl("' + this.servicePath + '/rows", "rows");\n';
};

this.writeAndroidCodeForSend = function(rowVar) {
  return 'AppData.postJSON("' + this.servicePath + '/rows", ' + rowVar + ');\n';
};
