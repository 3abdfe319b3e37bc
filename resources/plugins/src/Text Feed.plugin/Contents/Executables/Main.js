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
// The controls show the instance's values; each action takes the control's value back.
this.onCreateUI = function() {
  var ui = this.getUI();
  if (!ui) return;
  ui.getControl('servicePath').value = this.servicePath;
};

this.onPathChange = function(name) { this.servicePath = this.getUI().getControl(name).value; };

this.renderIcon = function(canvas) {
  var ctx = canvas.getContext('2d');
  ctx.strokeStyle = '#2a7ae2';
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.arc(canvas.width / 2, canvas.height / 2, Math.min(canvas.width, canvas.height) * 0.4, 0, Math.PI * 2, false);
  ctx.stroke();
};

// A text as the contents of an Objective-C or Java string literal.
function literal(text) {
  return String(text).replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/\n/g, '\\n').replace(/\r/g, '\\r');
}

// Reads the service's answer at the sheet's path and hands the rows over: callback(error, rows).
this.readDataSheetFromServiceAsync = function(httpClient, options, callback) {
  var address = this.servicePath + (options.path || '');
  httpClient.load(address, { encoding: 'utf8' }, function(error, status, body) {
    if (error || typeof body !== 'string') {
      callback({ message: 'Could not load ' + address + ' (status ' + status + ')' });
      return;
    }
    var rows;
    try {
      rows = body.split('\n').filter(function(line) { return line.length > 0; }).map(function(line) { return { text: line }; });
    } catch (e) {
      callback({ message: 'The answer of ' + address + ' could not be read: ' + e.message });
      return;
    }
    callback(null, rows);
  });
};

// The app's load method: fetches the sheet's path below the address off the main thread, then hands
// the rows to the sheet on the main thread and runs the load-complete code.
this.writeIOSCodeForDataSheetLoad = function(methodDecl, exporter, sheetVar, loadCompleteCode) {
  return methodDecl + '\n{\n' +
    '    NSURL *url = [NSURL URLWithString:[@"' + literal(this.servicePath) + '" stringByAppendingString:servicePath]];\n' +
    '    [[[NSURLSession sharedSession] dataTaskWithURL:url completionHandler:^(NSData *data, NSURLResponse *response, NSError *error) {\n' +
    '        NSString *text = data ? [[NSString alloc] initWithData:data encoding:NSUTF8StringEncoding] : nil;\n' +
    '        NSMutableArray *rows = text ? [NSMutableArray array] : nil;\n' +
    '        for (NSString *line in [text componentsSeparatedByString:@"\\n"]) {\n' +
    '            if (line.length) [rows addObject:@{@"text": line}];\n' +
    '        }\n' +
    '        if ( !rows) {\n' +
    '            NSLog(@"** Text Feed: no rows from %@: %@", url, error.localizedDescription);\n' +
    '            return;\n' +
    '        }\n' +
    '        dispatch_async(dispatch_get_main_queue(), ^{\n' +
    '            [' + sheetVar + ' takeRowsFromJSONArray:rows];\n' +
    '            ' + loadCompleteCode + '\n' +
    '        });\n' +
    '    }] resume];\n' +
    '}\n';
};

this.writeAndroidCodeForDataSheetLoad = function(methodDecl, exporter, sheetVar, loadCompleteCode) {
  return 'public static void ' + methodDecl + ' {\n' +
    '    final String address = "' + literal(this.servicePath) + '" + servicePath;\n' +
    '    new Thread(new Runnable() {\n' +
    '        @Override\n' +
    '        public void run() {\n' +
    '            try {\n' +
    '                java.net.HttpURLConnection connection = (java.net.HttpURLConnection) new java.net.URL(address).openConnection();\n' +
    '                java.util.Scanner scanner = new java.util.Scanner(connection.getInputStream(), "UTF-8").useDelimiter("\\\\A");\n' +
    '                final String body = scanner.hasNext() ? scanner.next() : "";\n' +
    '                final org.json.JSONArray rows = new org.json.JSONArray();\n' +
    '                for (String line : body.split("\\n")) {\n' +
    '                    if (!line.isEmpty()) rows.put(new org.json.JSONObject().put("text", line));\n' +
    '                }\n' +
    '                new android.os.Handler(android.os.Looper.getMainLooper()).post(new Runnable() {\n' +
    '                    @Override\n' +
    '                    public void run() {\n' +
    '                        ' + sheetVar + '.takeRowsFromJSONArray(rows);\n' +
    '                        ' + loadCompleteCode + '\n' +
    '                    }\n' +
    '                });\n' +
    '            } catch (Exception e) {\n' +
    '                android.util.Log.e("Text Feed", "no rows from " + address, e);\n' +
    '            }\n' +
    '        }\n' +
    '    }).start();\n' +
    '}\n';
};
