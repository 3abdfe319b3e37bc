this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "JSON Feed";
    case 'shortDisplayText': return "Reads rows from a JSON document on the web.";
    case 'defaultNameForNewInstance': return "jsonFeed";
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

this.readDataSheetFromServiceAsync = function(servicePath, callback) {
  var client = new HttpClient();
  client.get(this.servicePath + servicePath, function(status, body) {
    var rows = [];
    try { rows = JSON.parse(body); } catch (e) { rows = []; }
    callback(Array.isArray(rows) ? rows : [rows]);
  });
};

this.writeIOSCodeForDataSheetLoad = function(sheetVar) {
  return 'NSData *data = [NSData dataWithContentsOfURL:[NSURL URLWithString:@"' + this.servicePath + '"]];\n' +
         'if (data) ' + sheetVar + '.rows = [NSJSONSerialization JSONObjectWithData:data options:0 error:NULL];\n';
};

this.writeAndroidCodeForDataSheetLoad = function(sheetVar) {
  return sheetVar + '.loadJSONFromUrl("' + this.servicePath + '");\n';
};
