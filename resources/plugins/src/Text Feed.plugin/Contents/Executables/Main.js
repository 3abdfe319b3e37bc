this.describePlugin = function(id, lang) {
  switch (id) {
    case 'displayName': return "Text Feed";
    case 'shortDisplayText': return "Reads lines of text from the web, one row each.";
    case 'defaultNameForNewInstance': return "textFeed";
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
    var lines = String(body).split('\n');
    for (var i = 0; i < lines.length; i++)
      if (lines[i].length > 0) rows.push({ text: lines[i] });
    callback(rows);
  });
};

this.writeIOSCodeForDataSheetLoad = function(sheetVar) {
  return 'NSString *text = [NSString stringWithContentsOfURL:[NSURL URLWithString:@"' + this.servicePath + '"] encoding:NSUTF8StringEncoding error:NULL];\n' +
         'NSMutableArray *rows = [NSMutableArray array];\n' +
         'for (NSString *line in [text componentsSeparatedByString:@"\\n"]) if (line.length) [rows addObject:@{@"text": line}];\n' +
         sheetVar + '.rows = rows;\n';
};

this.writeAndroidCodeForDataSheetLoad = function(sheetVar) {
  return sheetVar + '.loadLinesFromUrl("' + this.servicePath + '");\n';
};
